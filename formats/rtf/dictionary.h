// The 4096-byte ring dictionary that both directions of compressed RTF share (MS-OXRTFCP
// 2.1.2.1), filled at the start with the same RTF prefix on both sides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rtf {

class Dictionary {
 public:
  static constexpr size_t kSize = 4096;
  static constexpr size_t kMaxMatch = 17;

  Dictionary();

  uint8_t At(size_t offset) const { return bytes_[offset % kSize]; }
  size_t write_offset() const { return write_; }
  // Positions that hold data: the prefix and everything written so far, up to the whole ring.
  size_t filled() const { return filled_; }

  void Put(uint8_t byte);

 private:
  std::array<uint8_t, kSize> bytes_{};
  size_t write_ = 0;
  size_t filled_ = 0;
};

}  // namespace rtf

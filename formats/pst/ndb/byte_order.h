// The file's own additions to little-endian values: IDs and offsets whose width depends on the
// file's format, and a writer that appends values to a growing buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/byte_order.h"

namespace pst {

// An ID or offset of the file's width: 8 bytes in Unicode files, 4 in ANSI.
inline uint64_t GetWide(const uint8_t* p, size_t width) {
  return width == 8 ? common::ReadLe<uint64_t>(p) : common::ReadLe<uint32_t>(p);
}

inline void PutWide(uint8_t* p, uint64_t v, size_t width) {
  if (width == 8) {
    common::WriteLe<uint64_t>(p, v);
  } else {
    common::WriteLe<uint32_t>(p, static_cast<uint32_t>(v));
  }
}

// Appends little-endian values to a growing buffer.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { common::AppendLe<uint16_t>(out_, v); }
  void U32(uint32_t v) { common::AppendLe<uint32_t>(out_, v); }
  void U64(uint64_t v) { common::AppendLe<uint64_t>(out_, v); }
  void Wide(uint64_t v, size_t width) {
    if (width == 8) {
      U64(v);
    } else {
      U32(static_cast<uint32_t>(v));
    }
  }
  void Bytes(const uint8_t* data, size_t size) {
    if (size > 0) out_.insert(out_.end(), data, data + size);
  }
  void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace pst

// Little-endian integers in byte buffers, as every structure of the file stores them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace pst {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t Get64(const uint8_t* p) { return uint64_t{Get32(p)} | (uint64_t{Get32(p + 4)} << 32); }
// An ID or offset of the file's width: 8 bytes in Unicode files, 4 in ANSI.
inline uint64_t GetWide(const uint8_t* p, size_t width) { return width == 8 ? Get64(p) : Get32(p); }

inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void PutWide(uint8_t* p, uint64_t v, size_t width) {
  if (width == 8) {
    Put64(p, v);
  } else {
    Put32(p, static_cast<uint32_t>(v));
  }
}

// Appends little-endian values to a growing buffer.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Put(&v, 2); }
  void U32(uint32_t v) { Put(&v, 4); }
  void U64(uint64_t v) { Put(&v, 8); }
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
  template <typename T>
  void Put(const T* v, size_t size) {
    const uint64_t value = *v;
    for (size_t i = 0; i < size; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t>& out_;
};

}  // namespace pst

// Little-endian values in byte buffers, the order every file structure we read and write keeps.
// Values are copied in host order, so the host must be little-endian; T is always spelt out at
// the call, as the width written is the width of T.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace common {

static_assert(std::endian::native == std::endian::little, "byte buffers are read and written in host order");

template <typename T>
concept LittleEndianValue = std::is_arithmetic_v<T>;

template <LittleEndianValue T>
T ReadLe(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

template <LittleEndianValue T>
void WriteLe(uint8_t* p, std::type_identity_t<T> value) {
  std::memcpy(p, &value, sizeof(T));
}

// Grown and then copied into, not inserted from the value's bytes: GCC's optimiser warns of an
// overflow on that insert that cannot happen.
template <LittleEndianValue T>
void AppendLe(std::vector<uint8_t>& out, std::type_identity_t<T> value) {
  const size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}

}  // namespace common

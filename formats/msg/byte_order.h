// Little-endian reads and writes of the .msg structures.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace msg {

// memcpy copies host byte order, so these functions are little-endian only because this check
// refuses other hosts.
static_assert(std::endian::native == std::endian::little, "the .msg structures are read in host order");

template <typename T>
void AppendLe(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (uint8_t b : bytes) out.push_back(b);
}

template <typename T>
T ReadLe(const uint8_t* p) {
  // p must point to sizeof(T) readable bytes; nothing checks it.
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

}  // namespace msg

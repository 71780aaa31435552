/*
 * Sums the bytes that property values hold, for message sizes. Width chooses a width for each
 * alternative of the value's variant at compile time, and ValueSize applies it to one value by
 * visiting. PropertiesSize adds these up over a reference map and skips null references. SizeValue
 * clamps the 64-bit sum to a 32-bit property.
 */
#include "formats/pst/messaging/message_size.h"

#include <limits>
#include <type_traits>

namespace pst::messaging {
namespace {

template <typename T>
uint64_t Width(const T& value) {
  if constexpr (std::is_same_v<T, std::monostate>) {
    return 0;
  } else if constexpr (std::is_same_v<T, bool>) {
    return 4;  // a BOOL
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, mapi::Bytes>) {
    return value.size();
  } else if constexpr (std::is_same_v<T, std::u16string>) {
    return 2 * value.size();
  } else if constexpr (std::is_same_v<T, mapi::Guid>) {
    return sizeof value.bytes;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return sizeof(T);
  } else {
    // Multi-valued values add up their elements: the strings "ab" and "cde" give 5.
    uint64_t total = 0;
    for (const auto& item : value) total += Width(item);
    return total;
  }
}

}  // namespace

uint64_t ValueSize(const mapi::PropValue& value) {
  return std::visit([](const auto& data) { return Width(data); }, value.data());
}

uint64_t PropertiesSize(const ltp::PropertyRefs& props) {
  uint64_t total = 0;
  for (const auto& entry : props)
    if (entry.second) total += ValueSize(*entry.second);
  return total;
}

int32_t SizeValue(uint64_t size) {
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  // For example, 3,000,000,000 becomes 2,147,483,647.
  return static_cast<int32_t>(size < kMax ? size : kMax);
}

}  // namespace pst::messaging

// MAPI property types and tags (MS-OXCDATA 2.11.1, 2.9).
#pragma once

#include <cstdint>
#include <optional>

namespace mapi {

enum class PropType : uint16_t {
  Unspecified = 0x0000,
  Null = 0x0001,
  Int16 = 0x0002,
  Int32 = 0x0003,
  Float = 0x0004,
  Double = 0x0005,
  Currency = 0x0006,
  AppTime = 0x0007,
  Error = 0x000A,
  Boolean = 0x000B,
  Object = 0x000D,
  Int64 = 0x0014,
  String8 = 0x001E,
  Unicode = 0x001F,
  SysTime = 0x0040,
  Guid = 0x0048,
  Binary = 0x0102,
  MultiInt16 = 0x1002,
  MultiInt32 = 0x1003,
  MultiFloat = 0x1004,
  MultiDouble = 0x1005,
  MultiCurrency = 0x1006,
  MultiAppTime = 0x1007,
  MultiInt64 = 0x1014,
  MultiString8 = 0x101E,
  MultiUnicode = 0x101F,
  MultiSysTime = 0x1040,
  MultiGuid = 0x1048,
  MultiBinary = 0x1102,
};

constexpr uint16_t kMultiValueFlag = 0x1000;

constexpr bool IsMultiValued(PropType t) { return (static_cast<uint16_t>(t) & kMultiValueFlag) != 0; }

constexpr PropType SingleValued(PropType t) {
  return static_cast<PropType>(static_cast<uint16_t>(t) & ~kMultiValueFlag);
}

// The type raw value names one of the types above.
bool IsKnownPropType(uint16_t raw);

// Size in bytes of one value of a fixed-size type; nullopt for variable-size types.
std::optional<uint32_t> FixedSize(PropType t);

// Property IDs at and above this one are named: their meaning comes from the name-to-ID map.
constexpr uint16_t kFirstNamedId = 0x8000;

struct PropTag {
  uint16_t id = 0;
  PropType type = PropType::Unspecified;

  constexpr uint32_t Raw() const { return (uint32_t{id} << 16) | static_cast<uint16_t>(type); }
  static constexpr PropTag FromRaw(uint32_t raw) {
    return PropTag{static_cast<uint16_t>(raw >> 16), static_cast<PropType>(raw & 0xFFFF)};
  }
  friend constexpr bool operator==(const PropTag&, const PropTag&) = default;
};

}  // namespace mapi

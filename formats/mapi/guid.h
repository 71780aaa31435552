// A GUID in its wire byte order (MS-OXCDATA 2.5.1: Data1-3 little-endian).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace mapi {

struct Guid {
  std::array<uint8_t, 16> bytes{};

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces optional, either letter case.
  static std::optional<Guid> Parse(std::u16string_view text);
  static std::optional<Guid> Parse(std::string_view text);
  // Upper-case registry form with braces.
  std::string ToString() const;
  bool IsNull() const;

  friend auto operator<=>(const Guid&, const Guid&) = default;
};

// Property sets named in MS-OXPROPS.
namespace guids {
extern const Guid kPsetidAppointment;  // {00062002-0000-0000-C000-000000000046}
extern const Guid kPsetidTask;         // {00062003-0000-0000-C000-000000000046}
extern const Guid kPsetidAddress;      // {00062004-0000-0000-C000-000000000046}
extern const Guid kPsetidCommon;       // {00062008-0000-0000-C000-000000000046}
extern const Guid kPsetidMeeting;      // {6ED8DA90-450B-101B-98DA-00AA003F1305}
extern const Guid kPsPublicStrings;    // {00020329-0000-0000-C000-000000000046}
extern const Guid kPsMapi;             // {00020328-0000-0000-C000-000000000046}
extern const Guid kPsInternetHeaders;  // {00020386-0000-0000-C000-000000000046}
}  // namespace guids

}  // namespace mapi

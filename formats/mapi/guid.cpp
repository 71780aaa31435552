/*
 * Converts GUID text to the 16 wire bytes and back, and defines the property-set GUIDs. Both Parse
 * overloads share one template over the character type. Parsing reads digit pairs in written order
 * and then permutes the first eight bytes, so Data1 to Data3 are stored little-endian; ToString
 * applies the same permutation on the way out.
 */
#include "formats/mapi/guid.h"

namespace mapi {
namespace {

// Takes char32_t so that char and char16_t text both widen without loss; -1 marks a non-hex
// character.
int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

template <typename Char>
std::optional<Guid> ParseText(std::basic_string_view<Char> text) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  // Digits as written: Data1 (8), Data2 (4), Data3 (4), Data4 (4 + 12).
  uint8_t written[16];
  size_t out = 0;
  for (size_t i = 0; i < text.size();) {
    // Dashes sit at fixed positions 8, 13, 18 and 23; every other position starts a two-digit
    // pair, so text[i + 1] stays within the 36 characters.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int hi = HexDigit(text[i]);
    int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    written[out++] = static_cast<uint8_t>(hi << 4 | lo);
    i += 2;
  }
  Guid g;
  // Example: written 00 06 20 02 for Data1 gives bytes[0..3] = 02 20 06 00. The table only swaps
  // positions, so it is its own inverse.
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) g.bytes[i] = written[kOrder[i]];
  return g;
}

// Dereferences without a check, so every text given here must parse.
Guid Make(const char* text) { return *Guid::Parse(std::string_view(text)); }

}  // namespace

std::optional<Guid> Guid::Parse(std::u16string_view text) { return ParseText(text); }
std::optional<Guid> Guid::Parse(std::string_view text) { return ParseText(text); }

std::string Guid::ToString() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string s = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    uint8_t b = bytes[kOrder[i]];
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  s += '}';
  return s;
}

bool Guid::IsNull() const {
  for (uint8_t b : bytes)
    if (b) return false;
  return true;
}

namespace guids {
const Guid kPsetidAppointment = Make("{00062002-0000-0000-C000-000000000046}");
const Guid kPsetidTask = Make("{00062003-0000-0000-C000-000000000046}");
const Guid kPsetidAddress = Make("{00062004-0000-0000-C000-000000000046}");
const Guid kPsetidCommon = Make("{00062008-0000-0000-C000-000000000046}");
const Guid kPsetidMeeting = Make("{6ED8DA90-450B-101B-98DA-00AA003F1305}");
const Guid kPsPublicStrings = Make("{00020329-0000-0000-C000-000000000046}");
const Guid kPsMapi = Make("{00020328-0000-0000-C000-000000000046}");
const Guid kPsInternetHeaders = Make("{00020386-0000-0000-C000-000000000046}");
}  // namespace guids

}  // namespace mapi

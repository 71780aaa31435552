/*
 * Turns an event's UID into a global object ID and back, both directions sharing the same 40-byte
 * header and size rule. GlobalObjectIdOfUid keeps a UID that is already the hex text of a
 * well-formed ID as those bytes, and otherwise builds a header whose size field counts the
 * third-party mark, the UID and a closing zero. UidOfGlobalObjectId checks that header and size,
 * gives back the wrapped UID for the mark's form, and otherwise gives the ID's hex with its
 * instance date zeroed.
 */
#include "formats/mime/calendar_uid.h"

#include <algorithm>
#include <array>

using namespace std::string_view_literals;

namespace mime {
namespace {

constexpr std::array<uint8_t, 16> kByteArrayId = {0x04, 0x00, 0x00, 0x00, 0x82, 0x00, 0xE0, 0x00,
                                                  0x74, 0xC5, 0xB7, 0x10, 0x1A, 0x82, 0xE0, 0x08};
// Byte array ID, instance date (4), creation time (8), padding (8), then the
// data's size (4).
constexpr size_t kHeaderSize = 40;
constexpr size_t kInstanceDateOffset = 16;
// The four bytes here are little-endian: DataSizeOf reads them and GlobalObjectIdOfUid writes them
// one byte at a time.
constexpr size_t kSizeOffset = 36;
constexpr std::string_view kThirdPartyMark = "vCal-Uid\x01\x00\x00\x00"sv;

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Gives nothing for an odd length or any non-hex character; letters of either case are read, so
// "0a" and "0A" both give 10.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

bool StartsWithByteArrayId(const std::vector<uint8_t> &bytes) {
  return bytes.size() >= kByteArrayId.size() && std::equal(kByteArrayId.begin(), kByteArrayId.end(), bytes.begin());
}

// Reads bytes 36 to 39 as a little-endian size; both callers check that the ID holds at least
// kHeaderSize bytes first, so those bytes exist.
uint32_t DataSizeOf(const std::vector<uint8_t> &id) {
  return static_cast<uint32_t>(id[kSizeOffset]) | static_cast<uint32_t>(id[kSizeOffset + 1]) << 8 |
         static_cast<uint32_t>(id[kSizeOffset + 2]) << 16 | static_cast<uint32_t>(id[kSizeOffset + 3]) << 24;
}

}  // namespace

std::vector<uint8_t> GlobalObjectIdOfUid(std::string_view uid) {
  // Only text that decodes to a whole ID is kept as bytes: at least 40 bytes, the array ID first,
  // and a size field equal to what follows the header, as in 52 bytes whose size says 12.
  if (std::optional<std::vector<uint8_t>> outlookId = FromHex(uid);
      outlookId && outlookId->size() >= kHeaderSize && StartsWithByteArrayId(*outlookId) &&
      DataSizeOf(*outlookId) == outlookId->size() - kHeaderSize)
    return *outlookId;
  std::vector<uint8_t> id(kByteArrayId.begin(), kByteArrayId.end());
  id.resize(kHeaderSize, 0);
  // Counts the 12-byte mark, the UID and its closing zero, so a 5-character UID gives 12 + 5 + 1 =
  // 18.
  const size_t dataSize = kThirdPartyMark.size() + uid.size() + 1;
  for (int shift = 0; shift < 32; shift += 8) id[kSizeOffset + shift / 8] = static_cast<uint8_t>(dataSize >> shift);
  id.insert(id.end(), kThirdPartyMark.begin(), kThirdPartyMark.end());
  id.insert(id.end(), uid.begin(), uid.end());
  id.push_back(0);
  return id;
}

std::optional<std::string> UidOfGlobalObjectId(const std::vector<uint8_t> &id) {
  if (id.size() < kHeaderSize || !StartsWithByteArrayId(id) || DataSizeOf(id) != id.size() - kHeaderSize)
    return std::nullopt;
  const std::string_view data(reinterpret_cast<const char *>(id.data()) + kHeaderSize, id.size() - kHeaderSize);
  if (data.starts_with(kThirdPartyMark)) {
    std::string_view uid = data.substr(kThirdPartyMark.size());
    // Stops at the first zero byte, so the terminator and anything after it are dropped; a UID
    // whose first byte is zero gives nothing.
    uid = uid.substr(0, uid.find('\0'));
    if (uid.empty()) return std::nullopt;
    return std::string(uid);
  }
  // The instance date names one occurrence; the UID names the whole event.
  std::vector<uint8_t> event = id;
  // With the instance date zeroed, every occurrence of one event gives the same hex, and
  // GlobalObjectIdOfUid reads that hex back as the event's bytes.
  std::fill(event.begin() + kInstanceDateOffset, event.begin() + kInstanceDateOffset + 4, 0);
  std::string hex;
  hex.reserve(event.size() * 2);
  for (uint8_t b : event) {
    // Upper-case hex, two digits per byte, high nibble first.
    hex.push_back(kHexDigits[b >> 4]);
    hex.push_back(kHexDigits[b & 0x0F]);
  }
  return hex;
}

}  // namespace mime

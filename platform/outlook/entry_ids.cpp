/*
 * Builds entry IDs byte by byte as little-endian fields: a four-byte zero flags field, then a
 * 16-byte provider identifier, then the provider's own data. A one-off ID carries a version word
 * and a flags word that marks its strings as UTF-16 without rich info, followed by the display
 * name, address type and address, each as zero-terminated UTF-16. An X.500 ID carries version and
 * type words, then the distinguished name as zero-terminated Latin-1. EntryIdForAddress chooses
 * between the two.
 */
#include "platform/outlook/entry_ids.h"

namespace outlook {
namespace {

// MUIDs of the one-off provider and of the Exchange address book provider.
constexpr unsigned char kOneOffProvider[16] = {0x81, 0x2B, 0x1F, 0xA4, 0xBE, 0xA3, 0x10, 0x19,
                                              0x9D, 0x6E, 0x00, 0xDD, 0x01, 0x0F, 0x54, 0x02};
constexpr unsigned char kAddressBookProvider[16] = {0xDC, 0xA7, 0x40, 0xC8, 0xC0, 0x42, 0x10, 0x1A,
                                                   0xB4, 0xB9, 0x08, 0x00, 0x2B, 0x2F, 0xE1, 0x82};
constexpr uint16_t kOneOffUnicode = 0x8000;
constexpr uint16_t kOneOffNoRichInfo = 0x0001;

// Low byte first: 0x1234 appends 0x34, then 0x12.
void AppendU16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void AppendU32(QByteArray& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

// Each UTF-16 code unit becomes two bytes, so a character outside the basic plane goes out as its
// surrogate pair; the terminator adds two zero bytes.
void AppendUnicodeZ(QByteArray& out, const QString& text) {
  for (const QChar c : text) AppendU16(out, c.unicode());
  AppendU16(out, 0);
}

}  // namespace

QByteArray OneOffEntryId(const QString& displayName, const QString& addressType, const QString& address) {
  QByteArray id;
  AppendU32(id, 0);
  id.append(reinterpret_cast<const char*>(kOneOffProvider), sizeof kOneOffProvider);
  AppendU16(id, 0);
  AppendU16(id, kOneOffUnicode | kOneOffNoRichInfo);
  AppendUnicodeZ(id, displayName);
  AppendUnicodeZ(id, addressType);
  AppendUnicodeZ(id, address);
  return id;
}

QByteArray X500EntryId(const QString& distinguishedName) {
  constexpr uint32_t kVersion = 1;
  constexpr uint32_t kLocalMailUser = 0;
  QByteArray id;
  AppendU32(id, 0);
  id.append(reinterpret_cast<const char*>(kAddressBookProvider), sizeof kAddressBookProvider);
  AppendU32(id, kVersion);
  AppendU32(id, kLocalMailUser);
  id.append(distinguishedName.toLatin1());
  id.append('\0');
  return id;
}

QByteArray EntryIdForAddress(const QString& address, const QString& addressType) {
  // Any "/" in the address chooses X.500. Otherwise the address serves as the display name as
  // well, and an empty type becomes "SMTP".
  if (address.contains(QLatin1Char('/'))) return X500EntryId(address);
  return OneOffEntryId(address, addressType.isEmpty() ? QStringLiteral("SMTP") : addressType, address);
}

}  // namespace outlook

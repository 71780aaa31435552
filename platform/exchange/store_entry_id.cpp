/*
 * Builds and takes apart byte strings made of one fixed 60-byte prefix followed by two
 * NUL-terminated UTF-8 names, and reads a server name out of the first name. BuildStoreEntryId
 * appends the names to the prefix that FixedPart returns. ParseStoreEntryId accepts only bytes
 * that start with that same prefix and hold exactly two terminated, non-empty names, so an ID
 * built from two non-empty names without NULs in them parses back to those names. ServerOfStoreDn
 * works on the text alone.
 */
#include "platform/exchange/store_entry_id.h"

namespace exchange {
namespace {

constexpr unsigned char kStoreProvider[16] = {0x38, 0xA1, 0xBB, 0x10, 0x05, 0xE5, 0x10, 0x1A,
                                             0xA1, 0xBB, 0x08, 0x00, 0x2B, 0x2A, 0x56, 0xC2};
constexpr unsigned char kPrivateStore[16] = {0x1B, 0x55, 0xFA, 0x20, 0xAA, 0x66, 0x11, 0xCD,
                                            0x9B, 0xC8, 0x00, 0xAA, 0x00, 0x2F, 0xC4, 0x5A};
// Fourteen bytes on purpose: the name is padded with zero bytes to a fixed width, and sizeof
// appends all 14.
constexpr char kProviderLibrary[14] = {'e', 'm', 's', 'm', 'd', 'b', '.', 'd', 'l', 'l', 0, 0, 0, 0};
constexpr unsigned char kPrivateMailbox = 0x0C;

// Everything before the two names, which is the same in every ID we make.
QByteArray FixedPart() {
  QByteArray id(4, '\0');  // flags
  id.append(reinterpret_cast<const char*>(kStoreProvider), sizeof kStoreProvider);
  id.append('\0');  // version
  id.append('\0');  // flag
  id.append(kProviderLibrary, sizeof kProviderLibrary);
  id.append(QByteArray(4, '\0'));  // wrapped flags
  id.append(reinterpret_cast<const char*>(kPrivateStore), sizeof kPrivateStore);
  id.append(static_cast<char>(kPrivateMailbox));
  id.append(QByteArray(3, '\0'));
  return id;
}

}  // namespace

QByteArray BuildStoreEntryId(const QString& storeDn, const QString& mailboxDn) {
  QByteArray id = FixedPart();
  id.append(storeDn.toUtf8());
  id.append('\0');
  id.append(mailboxDn.toUtf8());
  id.append('\0');
  return id;
}

std::optional<StoreEntryIdParts> ParseStoreEntryId(const QByteArray& entryId) {
  static const QByteArray fixed = FixedPart();
  if (!entryId.startsWith(fixed)) return std::nullopt;
  // The store name runs from the end of the prefix to the first NUL after it. An ID with no NUL
  // there is refused.
  qsizetype storeEnd = entryId.indexOf('\0', fixed.size());
  if (storeEnd < 0) return std::nullopt;
  qsizetype mailboxEnd = entryId.indexOf('\0', storeEnd + 1);
  // The mailbox name must end at the ID's very last byte. This refuses a missing final NUL and any
  // bytes after it: a valid ID with 'x' appended has its second NUL at size-2.
  if (mailboxEnd != entryId.size() - 1) return std::nullopt;
  StoreEntryIdParts parts{QString::fromUtf8(entryId.mid(fixed.size(), storeEnd - fixed.size())),
                          QString::fromUtf8(entryId.mid(storeEnd + 1, mailboxEnd - storeEnd - 1))};
  // BuildStoreEntryId makes two adjacent NULs from an empty argument, and this refuses such IDs.
  if (parts.storeDn.isEmpty() || parts.mailboxDn.isEmpty()) return std::nullopt;
  return parts;
}

QString ServerOfStoreDn(const QString& storeDn) {
  static const QString marker = QStringLiteral("/cn=Servers/cn=");
  // Searching from the end, case-insensitively, finds the last marker, so
  // "/o=K/CN=Servers/cn=S/cn=x" gives "S".
  qsizetype at = storeDn.lastIndexOf(marker, -1, Qt::CaseInsensitive);
  // With no marker the result is empty, which is what the NoServer case expects.
  if (at < 0) return {};
  QString rest = storeDn.mid(at + marker.size());
  // When no slash follows, indexOf gives -1 and left(-1) returns the whole rest. So
  // "/o=Kelvara/cn=Configuration/cn=Servers/cn=EXCH02" yields "EXCH02".
  return rest.left(rest.indexOf(QLatin1Char('/')));
}

}  // namespace exchange

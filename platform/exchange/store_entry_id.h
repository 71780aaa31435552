// Store entry IDs of mailbox stores (MS-OXCDATA 2.2.4.3): the Exchange store provider wrapping
// a private-store reference that names the store's DN and the mailbox's legacy DN, so that an ID
// built from the two resolves back to them.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace exchange {

struct StoreEntryIdParts {
  QString storeDn;
  QString mailboxDn;
};

QByteArray BuildStoreEntryId(const QString& storeDn, const QString& mailboxDn);
// None for bytes that are not such an entry ID.
std::optional<StoreEntryIdParts> ParseStoreEntryId(const QByteArray& entryId);
// The server a store DN names: the part after its last "/cn=Servers/cn=", up to the next "/".
QString ServerOfStoreDn(const QString& storeDn);

}  // namespace exchange

// Entry IDs for addresses that no address book holds (MS-OXCDATA 2.2.5): one-off entry IDs for
// Internet addresses, address book entry IDs for X.500 distinguished names.
#pragma once

#include <QByteArray>
#include <QString>

namespace outlook {

QByteArray OneOffEntryId(const QString& displayName, const QString& addressType, const QString& address);
QByteArray X500EntryId(const QString& distinguishedName);
// An X.500 entry ID for addresses holding "/", else a one-off one (type "SMTP" when none given).
QByteArray EntryIdForAddress(const QString& address, const QString& addressType);

}  // namespace outlook

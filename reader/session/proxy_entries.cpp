/*
 * Reads the entries of an account's system address book into ProxyEntry values, flags entries
 * whose display texts collide, and opens an entry's mailbox as a proxy account. ReadProxyEntries
 * walks the entries in order, checking for a stop and sending a keep-alive before each one. It
 * reads each display text and, where that text is non-empty, the "User ID" field. After the walk
 * it counts the trimmed, upper-cased texts to set textShared. Errors from guarded calls go into
 * errorText, except those inside UserIdOf.
 */
#include "reader/session/proxy_entries.h"

#include <QHash>

#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

constexpr int kFieldTypeText = 1;

// An entry without fields or without the field has no user ID: nothing failed.
QString UserIdOf(com::DispatchDriver& entry) {
  // Failures here are collected and then thrown away, because an entry without the field is not an
  // error.
  QString ignored;
  com::DispatchDriver fields;
  gw::Guarded([&] { fields = gw::GetObject(entry, member::entry::kFields); }, &ignored);
  if (fields.IsEmpty()) return {};
  QString userId;
  gw::Guarded([&] {
    com::DispatchDriver field(fields.Method(member::fields::kItem, com::VarType::Dispatch,
                                            {com::Variant::BStr(QStringLiteral("User ID")), com::Variant::I4(kFieldTypeText)})
                                  .ToDispatch());
    if (!field.IsEmpty()) userId = gw::GetText(field, member::field::kValue);
  }, &ignored);
  com::SafeReleaseDispatch(fields);
  return userId.trimmed();
}

QString ComparableText(const QString& text) { return text.trimmed().toUpper(); }

}  // namespace

std::vector<ProxyEntry> ReadProxyEntries(CQvGWSession& session, com::DispatchDriver& account, QString& errorText) {
  std::vector<ProxyEntry> entries;
  if (account.IsEmpty()) return entries;
  com::DispatchDriver addressBook;
  gw::Guarded([&] { addressBook = gw::GetObject(account, member::account::kSystemAddressBook); }, &errorText);
  if (addressBook.IsEmpty()) return entries;
  com::DispatchDriver list;
  gw::Guarded([&] { list = gw::GetObject(addressBook, member::address_book::kEntries); }, &errorText);
  com::SafeReleaseDispatch(addressBook);
  const com::CollectionWalk walk = gw::Items(list, member::entries::kCount, gw::Guarded, &errorText);
  QHash<QString, int> texts;
  for (int index : walk) {
    // A stop keeps the entries read so far, and textShared is then computed among those alone.
    if (session.StopRequested()) break;
    session.PingGui();
    com::DispatchDriver entry = walk.ItemAt(index);
    if (entry.IsEmpty()) continue;
    ProxyEntry read;
    gw::Guarded([&] { read.text = gw::GetText(entry, member::entry::kDisplayText); }, &errorText);
    if (!read.text.isEmpty()) read.userId = UserIdOf(entry);
    com::SafeReleaseDispatch(entry);
    // Empty texts are counted as well, under the empty key, but the marking below never flags them
    // as shared.
    ++texts[ComparableText(read.text)];
    entries.push_back(std::move(read));
  }
  com::SafeReleaseDispatch(list);
  // For example, "Ann" and " ann " both compare as "ANN", giving a count of 2, so both entries are
  // marked as shared.
  for (ProxyEntry& entry : entries) entry.textShared = !entry.text.isEmpty() && texts.value(ComparableText(entry.text)) > 1;
  return entries;
}

com::DispatchDriver OpenProxyAccount(com::DispatchDriver& account, const ProxyEntry& entry, QString& errorText) {
  com::DispatchDriver proxy;
  if (account.IsEmpty() || entry.text.isEmpty()) return proxy;
  // Opening by user ID keeps two users with one display name apart.
  const QString key = entry.userId.isEmpty() ? entry.text : entry.userId;
  gw::Guarded([&] {
    proxy.AttachDispatch(
        account.Method(member::account::kOpenProxy, com::VarType::Dispatch, {com::Variant::BStr(key)}).ToDispatch());
  }, &errorText);
  return proxy;
}

QString ProxyAccountName(const QString& rootName, const ProxyEntry& entry) {
  // For example, root "Ben Bell" with user ID "bbell" and shared text gives "Ben Bell (bbell)".
  if (!entry.textShared || entry.userId.isEmpty() || rootName.isEmpty()) return rootName;
  return rootName + QStringLiteral(" (") + entry.userId + u')';
}

}  // namespace reader

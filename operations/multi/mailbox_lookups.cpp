/*
 * Name lookups over the mailbox directory. Every comparison runs both sides through
 * ComparableMailboxText, so the match is only as loose as that normalisation. FindMailboxNamed
 * builds on FindMailboxByName, trying the name as given and then with the "mailbox -" text taken
 * out.
 */
#include "operations/multi/mailbox_lookups.h"

#include "targets/live_store_rules.h"

// Unmatched names fall back to the last non-null server. For example, with servers "EX1" and "EX2"
// and the name "EX9", the result is EX2; with only null entries, it is null.
ST_EXCHANGE* FindExchangeByName(ExchangeList* directory, const QString& name) {
  if (!directory) return nullptr;
  const QString wanted = ComparableMailboxText(name);
  ST_EXCHANGE* last = nullptr;
  for (const auto& server : *directory) {
    if (!server) continue;
    last = server.get();
    if (ComparableMailboxText(server->name) == wanted) return last;
  }
  return last;
}

ST_MAILBOX_DETAIL* FindMailboxByName(ST_EXCHANGE* server, const QString& name, const QString& address) {
  if (!server || !server->mailboxes) return nullptr;
  const QString wantedName = ComparableMailboxText(name);
  const QString wantedAddress = ComparableMailboxText(address);
  for (const auto& mailbox : *server->mailboxes) {
    if (!mailbox) continue;
    if (ComparableMailboxText(mailbox->field[ST_MAILBOX_DETAIL::kDisplayName]) != wantedName) continue;
    // An empty wanted address (after normalisation) skips the address check, so the display name
    // alone decides.
    if (!wantedAddress.isEmpty() && ComparableMailboxText(mailbox->field[ST_MAILBOX_DETAIL::kAddress]) != wantedAddress)
      continue;
    return mailbox.get();
  }
  return nullptr;
}

ST_MAILBOX_DETAIL* FindMailboxNamed(ST_EXCHANGE* server, const QString& name) {
  QString withoutPrefix = name;
  // remove drops every case-insensitive occurrence, not only a leading one; "Mailbox - Ann"
  // becomes " Ann", and the comparison then handles the blank.
  withoutPrefix.remove(QStringLiteral("mailbox -"), Qt::CaseInsensitive);
  // A blank name names nothing, even a mailbox listed without a name.
  for (const QString& wanted : {name, withoutPrefix}) {
    if (wanted.trimmed().isEmpty()) continue;
    if (ST_MAILBOX_DETAIL* mailbox = FindMailboxByName(server, wanted, QString())) return mailbox;
  }
  return nullptr;
}

// The objects only a live session has: its connection object, a store's Exchange helper, and
// the servers' mailbox tables with their query.
#include "common/shown_value.h"
#include "platform/com/table_recordset.h"
#include "platform/exchange/store_entry_id.h"
#include "platform/members/outlook.h"
#include "platform/outlook/mailbox_query.h"
#include "platform/outlook/objects.h"
#include "platform/outlook/organisation_stores.h"

namespace outlook {

// Every call on the connection object goes to MemberNotFound.
com::Variant ExchangeConnection::Call(com::DispId, com::CallKind, const Args&) { MemberNotFound(); }

com::Variant ExchangeHelper::Call(com::DispId id, com::CallKind, const Args& args) {
  // Called before the switch, so this runs for every member, an unknown one included.
  exchange::ExchangeOrganisation& organisation = OrganisationOf(*session(), "The Exchange helper object");
  switch (id) {
    case member::exchange_helper::kStoreEntryId: {
      const QString storeDn = Arg(args, 0).ToString().trimmed();
      const QString mailboxDn = Arg(args, 1).ToString().trimmed();
      if (storeDn.isEmpty() || mailboxDn.isEmpty())
        Raise(QStringLiteral("A store entry ID needs the store's and the mailbox's distinguished names."));
      // The built ID is returned as upper-case hexadecimal text, two characters for each byte.
      return com::Variant::BStr(QString::fromLatin1(exchange::BuildStoreEntryId(storeDn, mailboxDn).toHex().toUpper()));
    }
    case member::exchange_helper::kMailboxTable: {
      // No name means the server the session is logged on to.
      const QString dn = Arg(args, 0).ToString().trimmed();
      // An empty argument uses the home server of the logged-on mailbox; otherwise the server is
      // read out of the store's distinguished name.
      const QString server = dn.isEmpty() ? session()->mailbox->homeServer() : exchange::ServerOfStoreDn(dn);
      if (server.isEmpty()) Raise(QStringLiteral("\"%1\" names no Exchange server.").arg(ShownValue(dn)));
      return MakeObject<MailboxTable>(session(), organisation.FindServer(server).name);
    }
    default: MemberNotFound();
  }
}

com::Variant MailboxTable::Call(com::DispId id, com::CallKind, const Args& args) {
  if (id != member::mailbox_table::kQuery) MemberNotFound();
  std::vector<MailboxColumn> columns;
  try {
    // A query that the parser rejects with invalid_argument becomes a raised error carrying the
    // parser's text.
    columns = ParseMailboxQuery(Arg(args, 0).ToString());
  } catch (const std::invalid_argument& e) {
    Raise(QString::fromUtf8(e.what()));
  }
  std::vector<com::TableRecordset::Row> rows;
  // One row for each user of the table's server, with the cells in the order the query named the
  // columns.
  OrganisationOf(*session(), "The mailbox table").directory().ForEachUserOfServer(server_, [&](const directory::MailUser& user) {
    com::TableRecordset::Row row;
    row.reserve(columns.size());
    for (MailboxColumn column : columns) {
      const QString text = MailboxField(column, user);
      // As a table gives a property the mailbox does not have.
      row.push_back(text.isEmpty() ? com::Variant::Null() : com::Variant::BStr(text));
    }
    rows.push_back(std::move(row));
  });
  return com::Variant::Dispatch(std::make_shared<com::TableRecordset>(std::move(rows)));
}

}  // namespace outlook

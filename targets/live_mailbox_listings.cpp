// The three listings that fill the mailbox directory through a live session: the address book's
// global list, the Exchange server's mailbox table and the mailbox stores of the profile.
#include "platform/members/outlook.h"
#include "targets/guarded_step.h"
#include "targets/live_exchange_session.h"
#include "targets/live_mailbox_listings.h"
#include "targets/live_store_rules.h"

using com::DispatchDriver;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;

const QString kServersContainer = QStringLiteral("/CN=Configuration/CN=Servers/CN=");
// The DASL names of the display name and e-mail address, as the mailbox table's query takes them.
const QString kMailboxTableQuery = QStringLiteral(
    "SELECT \"http://schemas.microsoft.com/mapi/proptag/0x3001001E\" , "
    "\"http://schemas.microsoft.com/mapi/proptag/0x3003001E\" from Table");
const QString kWalkFailedText = QStringLiteral("The mailbox table could not be read to its end.");

void AppendMailbox(ST_EXCHANGE& server, const QString& name, const QString& address, const QString& shownAddress = {}) {
  auto mailbox = std::make_unique<ST_MAILBOX_DETAIL>();
  mailbox->field[ST_MAILBOX_DETAIL::kDisplayName] = name;
  mailbox->field[ST_MAILBOX_DETAIL::kAddress] = address;
  mailbox->field[ST_MAILBOX_DETAIL::kShownAddress] = shownAddress;
  server.mailboxes->push_back(std::move(mailbox));
}

ST_EXCHANGE& AppendServer(ExchangeList& directory, std::unique_ptr<ST_EXCHANGE> server) {
  directory.push_back(std::move(server));
  return *directory.back();
}

// The entries of one of the address book's lists and their count; false when the list could not
// be read, the count then 0.
bool ReadAddressList(DispatchDriver& session, com::DispId list, DispatchDriver& entries, int32_t& count,
                     QString& errorText) {
  entries = DispatchDriver();
  count = 0;
  const bool read = GuardedStep([&] {
    DispatchDriver book = DispatchResult(session.GetProperty(member::session::kAddressBook, VarType::Dispatch));
    DispatchDriver addressList = DispatchResult(book.GetProperty(list, VarType::Dispatch));
    entries = DispatchResult(addressList.GetProperty(member::address_list::kEntries, VarType::Dispatch));
    count = entries.GetProperty(member::address_entries::kCount, VarType::I4).ToI4();
  }, &errorText);
  return read && !entries.IsEmpty();
}

QString TextField(com::Recordset15& recordset, int32_t index, bool& failed) {
  Variant value;
  if (recordset.FieldValue(index, value) != com::status::kOk) failed = true;
  return value.type() == VarType::BStr ? value.ToString() : QString();
}

}  // namespace

bool AppendMailboxesFromRecordset(com::Recordset15& recordset, ST_EXCHANGE& server, QString& errorText) {
  bool found = false;
  int32_t count = 0;
  if (recordset.RecordCount(count) != com::status::kOk || count <= 0) return false;
  bool atEnd = true;
  bool failed = recordset.EndOfFile(atEnd) != com::status::kOk;
  if (!failed && !atEnd) failed = recordset.MoveFirst() != com::status::kOk;
  // The first failing step ends the walk; the rows read before it stay listed.
  while (!failed && recordset.EndOfFile(atEnd) == com::status::kOk && !atEnd) {
    const QString name = TextField(recordset, 0, failed);
    const QString address = TextField(recordset, 1, failed);
    if (failed) break;
    if (!name.isEmpty() && !address.isEmpty()) {
      AppendMailbox(server, name, address);
      found = true;
    }
    failed = recordset.MoveNext() != com::status::kOk;
  }
  if (!failed && recordset.EndOfFile(atEnd) != com::status::kOk) failed = true;
  if (failed) errorText = kWalkFailedText;
  return found;
}

void CloseRecordset(com::Recordset15Ptr& recordset) {
  if (!recordset) return;
  try {
    recordset->Close();
  } catch (...) {
    // Closing is the last step of a listing; what it says changes nothing.
  }
  recordset.reset();
}

std::unique_ptr<ST_EXCHANGE> CLiveExchangeSession::StartListing(ExchangeList** directory) {
  // The records of an earlier listing may be gone with their directory: none of them is the
  // open mailbox any more.
  m_openMailbox = nullptr;
  auto server = std::make_unique<ST_EXCHANGE>();
  server->mailboxes = std::make_unique<MailboxList>();
  if (!*directory) NewExchangeList(directory);
  server->SetName(GetExchangeServerName());
  return server;
}

bool CLiveExchangeSession::ListMailboxesFromAddressBook(QString& errorText, ExchangeList** directory) {
  if (m_session.IsEmpty()) return false;
  std::unique_ptr<ST_EXCHANGE> server = StartListing(directory);
  DispatchDriver entries;
  int32_t count = 0;
  int mode = kListedFromAddressBook;
  // An organisation that hides its users from the global list still shows them in the list of
  // all users; a global list that cannot be read is no such case.
  if (ReadAddressList(m_session, member::address_book::kGlobalAddressList, entries, count, errorText) && count <= 0) {
    ReadAddressList(m_session, member::address_book::kSecondAddressList, entries, count, errorText);
    mode = kListedFromAllUsers;
  }
  // A list without entries adds no server record; the record goes with this scope.
  if (count <= 0) return false;
  ST_EXCHANGE& record = AppendServer(**directory, std::move(server));
  bool found = false;
  for (int32_t index = 1; index <= count; ++index) {
    GuardedStep([&] {
      DispatchDriver entry =
          DispatchResult(entries.Method(member::address_entries::kItem, VarType::Dispatch, {Variant::I4(index)}));
      const QString address = entry.GetProperty(member::address_entry::kAddress, VarType::BStr).ToString();
      const QString name = entry.GetProperty(member::address_entry::kName, VarType::BStr).ToString();
      QString smtpAddress;
      GuardedStep([&] {
        smtpAddress = entry.GetProperty(member::address_entry::kSmtpAddress, VarType::BStr).ToString();
      });
      if (name.isEmpty() || address.isEmpty()) return;
      AppendMailbox(record, name, address, smtpAddress);
      found = true;
    }, &errorText);
  }
  m_listingMode = mode;
  return found;
}

bool CLiveExchangeSession::ListMailboxesFromServer(ExchangeList** directory, QString& errorText) {
  if (m_session.IsEmpty()) return false;
  // Its own statement: the listing creates the directory that the append then reads.
  std::unique_ptr<ST_EXCHANGE> server = StartListing(directory);
  ST_EXCHANGE& record = AppendServer(**directory, std::move(server));
  DispatchDriver helper;
  if (!m_mailboxStore.IsEmpty())
    GuardedStep([&] {
      helper = DispatchResult(m_mailboxStore.GetProperty(member::store::kExchangeHelper, VarType::Dispatch));
    }, &errorText);
  if (helper.IsEmpty()) {
    GuardedStep([&] {
      DispatchDriver stores = DispatchResult(m_session.GetProperty(member::session::kStores, VarType::Dispatch));
      const com::CollectionWalk walk = StoreWalk(stores, &errorText);
      for (int32_t index : walk) {
        if (!helper.IsEmpty()) break;
        GuardedStep([&] {
          DispatchDriver store = walk.ItemAt(index);
          if (store.GetProperty(member::store::kKind, VarType::I4).ToI4() == outlook::store_kind::kPrimaryMailbox)
            helper = DispatchResult(store.GetProperty(member::store::kExchangeHelper, VarType::Dispatch));
        }, &errorText);
      }
    }, &errorText);
  }
  DispatchDriver table;
  const auto askTable = [&](const QString& distinguishedName) {
    GuardedStep([&] {
      table = DispatchResult(helper.Method(member::exchange_helper::kMailboxTable, VarType::Dispatch,
                                           {Variant::BStr(distinguishedName), Variant::I4(0)}));
    }, &errorText);
  };
  if (!helper.IsEmpty()) {
    askTable(QString());
    if (table.IsEmpty() && !record.name.isEmpty()) askTable(kServersContainer + record.name);
  }
  bool found = false;
  com::Recordset15Ptr recordset;
  if (!table.IsEmpty()) {
    GuardedStep([&] {
      recordset = com::QueryRecordset(
          table.Method(member::mailbox_table::kQuery, VarType::Dispatch, {Variant::BStr(kMailboxTableQuery)}).ToDispatch());
    }, &errorText);
  }
  if (recordset) found = AppendMailboxesFromRecordset(*recordset, record, errorText);
  CloseRecordset(recordset);
  m_listingMode = kListedFromServer;
  return found;
}

bool CLiveExchangeSession::ListMailboxesFromStores(ExchangeList** directory, QString& errorText) {
  if (m_session.IsEmpty()) return false;
  // Its own statement: the listing creates the directory that the append then reads.
  std::unique_ptr<ST_EXCHANGE> server = StartListing(directory);
  ST_EXCHANGE& record = AppendServer(**directory, std::move(server));
  DispatchDriver stores;
  GuardedStep([&] {
    stores = DispatchResult(m_session.GetProperty(member::session::kStores, VarType::Dispatch));
  }, &errorText);
  if (stores.IsEmpty()) return false;
  const com::CollectionWalk walk = StoreWalk(stores, &errorText);
  bool found = false;
  for (int32_t index : walk) {
    GuardedStep([&] {
      DispatchDriver store = walk.ItemAt(index);
      if (!IsMailboxStoreKind(store.GetProperty(member::store::kKind, VarType::I4).ToI4())) return;
      const QString name = store.GetProperty(member::store::kDisplayName, VarType::BStr).ToString();
      if (name.isEmpty()) return;
      AppendMailbox(record, name, QString());
      found = true;
    }, &errorText);
  }
  m_listingMode = kListedFromStores;
  return found;
}

// Opening a mailbox record's mailbox as the live session's mailbox store: by a store entry ID
// built from the Exchange server's distinguished name, or among the session's stores.
#include "platform/members/outlook.h"
#include "targets/guarded_step.h"
#include "targets/live_exchange_session.h"
#include "targets/live_store_rules.h"

using com::DispatchDriver;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;

constexpr int32_t kEntryIdKind = 9;
// Tried in this order; the first that opens a store ends the tries.
constexpr int32_t kOpenByEntryIdFlags[] = {433, 177};

// With address "a" and server "S" this gives "a/CN=Configuration/CN=Servers/CN=S/CN=Microsoft
// Private MDB"; the caller passes the address already trimmed and lower-cased.
QString StoreDistinguishedName(const QString& address, const QString& serverName) {
  return address + QStringLiteral("/CN=Configuration/CN=Servers/CN=") + serverName + QStringLiteral("/CN=Microsoft Private MDB");
}

}  // namespace

bool CLiveExchangeSession::OpenTargetMailbox(ST_MAILBOX_DETAIL* mailbox, QString& errorText) {
  if (m_session.IsEmpty()) return false;
  // Asking again for the open record returns at once without touching the stores; the record is
  // set as open before the tries because both open routes read its name and address.
  if (mailbox == m_openMailbox) return true;
  m_openMailbox = mailbox;
  bool opened = false;
  // Records from the stores listing carry no address, which the distinguished-name route needs, so
  // only the stores are searched.
  if (m_listingMode == kListedFromStores) {
    opened = OpenMailboxFromStores(errorText);
  } else {
    // The stores are searched only when the distinguished-name route fails.
    opened = OpenMailboxByServerDN(errorText) || OpenMailboxFromStores(errorText);
  }
  if (!opened) {
    // Nothing of the mailbox opened before stays in use: later target folders fail instead of
    // landing in it, and the store name no longer names it.
    m_openMailbox = nullptr;
    m_writer.ReleaseCurrentFolder();
    com::SafeReleaseDispatch(m_root);
    com::SafeReleaseDispatch(m_mailboxStore);
    m_storeName.clear();
  }
  return opened;
}

bool CLiveExchangeSession::OpenEntryIdObject(QString& errorText) {
  // The helper object is read once and kept for later calls.
  if (!m_entryIdObject.IsEmpty()) return true;
  // The helper is read from a store, so one is opened first when none is.
  if (m_mailboxStore.IsEmpty()) OpenStoreByTargetKind();
  if (m_mailboxStore.IsEmpty()) return false;
  GuardedStep([&] {
    m_entryIdObject = DispatchResult(m_mailboxStore.GetProperty(member::store::kExchangeHelper, VarType::Dispatch));
  }, &errorText);
  return !m_entryIdObject.IsEmpty();
}

bool CLiveExchangeSession::OpenMailboxByServerDN(QString& errorText) {
  if (m_session.IsEmpty() || !m_openMailbox) return false;
  const QString name = ComparableMailboxText(m_openMailbox->field[ST_MAILBOX_DETAIL::kDisplayName]);
  const QString address = ComparableMailboxText(m_openMailbox->field[ST_MAILBOX_DETAIL::kAddress]);
  if (name.isEmpty() || address.isEmpty()) return false;
  if (!OpenEntryIdObject(errorText)) return false;
  const QString serverName = GetExchangeServerName();
  if (serverName.isEmpty()) return false;
  const QString storeDn = StoreDistinguishedName(address, serverName);
  QString entryId;
  // A second request is made only when the first gave an empty ID or failed.
  for (int attempt = 0; attempt < 2 && entryId.isEmpty(); ++attempt) {
    GuardedStep([&] {
      entryId = m_entryIdObject
                    .Method(member::exchange_helper::kStoreEntryId, VarType::BStr,
                            {Variant::BStr(storeDn), Variant::BStr(address), Variant::I4(kEntryIdKind)})
                    .ToString();
    }, &errorText);
  }
  if (entryId.isEmpty()) return false;
  // The earlier store is given up only once an entry ID is in hand.
  com::SafeReleaseDispatch(m_mailboxStore);
  GuardedStep([&] {
    DispatchDriver stores = DispatchResult(m_session.GetProperty(member::session::kStores, VarType::Dispatch));
    if (stores.IsEmpty()) return;
    for (int32_t flags : kOpenByEntryIdFlags) {
      m_mailboxStore = DispatchResult(
          stores.Method(member::stores::kOpenByEntryId, VarType::Dispatch, {Variant::BStr(entryId), Variant::I4(flags)}));
      if (!m_mailboxStore.IsEmpty()) break;
    }
  }, &errorText);
  if (m_mailboxStore.IsEmpty()) return false;
  // The result says whether the store's name could be read; the root folder is reopened for the
  // new store either way and does not change it.
  const bool named = ReadMailboxStoreName(errorText);
  com::SafeReleaseDispatch(m_root);
  OpenRootFolder(errorText);
  return named;
}

bool CLiveExchangeSession::OpenMailboxFromStores(QString& errorText) {
  if (m_session.IsEmpty() || !m_openMailbox) return false;
  const QString wanted = ComparableMailboxText(m_openMailbox->field[ST_MAILBOX_DETAIL::kDisplayName]);
  DispatchDriver stores;
  GuardedStep([&] {
    stores = DispatchResult(m_session.GetProperty(member::session::kStores, VarType::Dispatch));
  }, &errorText);
  if (stores.IsEmpty()) return false;
  const com::CollectionWalk walk = StoreWalk(stores, &errorText);
  bool found = false;
  for (int32_t index : walk) {
    if (found) break;
    // Whatever the previous pass left is released before the next item is taken.
    com::SafeReleaseDispatch(m_mailboxStore);
    GuardedStep([&] {
      m_mailboxStore = walk.ItemAt(index);
      QString name;
      if (IsMailboxStoreKind(m_mailboxStore.GetProperty(member::store::kKind, VarType::I4).ToI4()))
        name = m_mailboxStore.GetProperty(member::store::kDisplayName, VarType::BStr).ToString();
      // A record without a name is never some other store that shows none.
      found = !wanted.isEmpty() && ComparableMailboxText(name) == wanted;
    }, &errorText);
    // A store that does not match, or whose calls failed, is let go, so after the walk the member
    // holds the match or nothing.
    if (!found) com::SafeReleaseDispatch(m_mailboxStore);
  }
  if (!found) {
    const QString& address = m_openMailbox->field[ST_MAILBOX_DETAIL::kAddress];
    // The address is preferred; a record from the stores listing has none, so its display name
    // goes to the mailbox open instead.
    const QString& which = address.isEmpty() ? m_openMailbox->field[ST_MAILBOX_DETAIL::kDisplayName] : address;
    GuardedStep([&] {
      m_mailboxStore = DispatchResult(stores.Method(member::stores::kOpenMailbox, VarType::Dispatch, {Variant::BStr(which)}));
    }, &errorText);
  }
  com::SafeReleaseDispatch(stores);
  // The root is dropped whether or not a store opened, so the root of an earlier store is never
  // kept.
  com::SafeReleaseDispatch(m_root);
  if (m_mailboxStore.IsEmpty()) return false;
  const bool named = ReadMailboxStoreName(errorText);
  OpenRootFolder(errorText);
  return named;
}

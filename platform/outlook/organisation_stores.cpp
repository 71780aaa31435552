/*
 * Finds or adds the organisation's stores for a live session's members. Each function first
 * requires session.organisation, raising a not-available error without it. It then looks the store
 * up by kind and, for an archive or another mailbox, by the owner's legacy DN. When absent, the
 * store is added unlisted, so repeated calls return the same SessionStore. Only MailboxStore opens
 * its store at once.
 */
#include "platform/outlook/organisation_stores.h"

#include "common/shown_value.h"
#include "platform/exchange/exchange_error.h"
#include "platform/outlook/objects.h"

namespace outlook {

using exchange::StoreKind;

exchange::ExchangeOrganisation& OrganisationOf(SessionState& session, const char* what) {
  if (!session.organisation) RaiseNotAvailable(what);
  return *session.organisation;
}

void CheckConnection(const SessionState& session, const com::Variant& connection) {
  // Anything but a dispatch value, or another object kind, gives null and so the refusal below; a
  // connection of another session is refused too.
  const auto* object = connection.type() == com::VarType::Dispatch
                           ? dynamic_cast<const ExchangeConnection*>(connection.ToDispatch().get())
                           : nullptr;
  if (!object || object->session().get() != &session)
    Raise(QStringLiteral("The first argument must be this session's Exchange connection object."));
}

SessionStore& PublicFolderStore(SessionState& session) {
  exchange::ExchangeOrganisation& organisation = OrganisationOf(session, "The public folders store");
  // There is one public folders store per session, so it is looked up with an empty key.
  if (SessionStore* listed = session.FindOrganisationStore(StoreKind::PublicFolders, {})) return *listed;
  return session.AddStore(
      std::make_unique<SessionStore>(organisation.stores(), StoreKind::PublicFolders, store_kind::kPublicFolders), false);
}

SessionStore& ArchiveStore(SessionState& session, const SessionStore& mailbox) {
  exchange::ExchangeOrganisation& organisation = OrganisationOf(session, "The archive store");
  // Checked before the owner is read: only an organisation mailbox has a user whose archive can be
  // looked up.
  if (mailbox.storeKind() != StoreKind::Mailbox || !mailbox.inOrganisation())
    Raise(QStringLiteral("Only a mailbox has an archive; \"%1\" is not one.").arg(ShownValue(mailbox.displayName())));
  const directory::MailUser& owner = mailbox.user();
  if (!owner.hasArchive())
    throw exchange::ExchangeError(exchange::ExchangeFailure::NoArchive,
                                  QStringLiteral("%1 has no archive mailbox.").arg(ShownValue(owner.displayName)));
  if (SessionStore* known = session.FindOrganisationStore(StoreKind::Archive, owner.legacyExchangeDn)) return *known;
  return session.AddStore(
      std::make_unique<SessionStore>(organisation.stores(), StoreKind::Archive, store_kind::kArchive, owner), false);
}

SessionStore& MailboxStore(SessionState& session, const directory::MailUser& user) {
  exchange::ExchangeOrganisation& organisation = OrganisationOf(session, "Opening another user's mailbox");
  SessionStore* store = session.FindOrganisationStore(StoreKind::Mailbox, user.legacyExchangeDn);
  if (!store)
    store = &session.AddStore(
        std::make_unique<SessionStore>(organisation.stores(), StoreKind::Mailbox, store_kind::kDelegateMailbox, user), false);
  // Open is called on every return, including for a store already listed.
  store->Open();
  return *store;
}

}  // namespace outlook

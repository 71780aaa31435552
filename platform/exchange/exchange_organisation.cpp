/*
 * Opens an organisation from its file: a directory connection bound as the read account, or
 * anonymously when the file names none, a reader over the base DN, and the stores in the file's
 * store folder. Lookups of servers and mailboxes go through that one read connection and fail with
 * an ExchangeError naming the value through ShownValue. Only Authenticate opens a second
 * connection, bound as the user.
 */
#include "platform/exchange/exchange_organisation.h"

#include "common/shown_value.h"
#include "platform/directory/directory_error.h"
#include "platform/exchange/exchange_error.h"
#include "platform/exchange/store_entry_id.h"

namespace exchange {
namespace {

[[noreturn]] void NoSuchMailbox(const QString& name) {
  throw ExchangeError(ExchangeFailure::UnknownMailbox, QStringLiteral("There is no mailbox \"%1\" in the organisation.")
      .arg(ShownValue(name)));
}

}  // namespace

// The members after file_ read from file_, the moved-in copy, not from the moved-from parameter.
ExchangeOrganisation::ExchangeOrganisation(OrganisationFile file, directory::ConnectionOptions options)
    : file_(std::move(file)),
      options_(options),
      connection_(file_.directoryUri, options),
      directory_(connection_, file_.baseDn),
      stores_(file_.storeFolder) {
  // An empty read account means the directory is read anonymously.
  if (file_.readAccount.isEmpty())
    connection_.BindAnonymous();
  else
    connection_.Bind(file_.readAccount, file_.ReadPassword());
}

std::unique_ptr<ExchangeOrganisation> ExchangeOrganisation::OpenDefault(directory::ConnectionOptions options) {
  return std::make_unique<ExchangeOrganisation>(OrganisationFile::Load(OrganisationFile::DefaultPath()), options);
}

directory::ExchangeServer ExchangeOrganisation::FindServer(const QString& name) {
  std::optional<directory::ExchangeServer> known = directory_.FindServer(name.trimmed());
  if (!known)
    throw ExchangeError(ExchangeFailure::UnknownServer,
                        QStringLiteral("There is no Exchange server \"%1\" in the organisation.")
                            .arg(ShownValue(name.trimmed())));
  return *known;
}

// The server is resolved first, so an unknown server fails before any user lookup. The user's home
// server is then compared with the server's own name without regard to case.
directory::MailUser ExchangeOrganisation::FindMailbox(const QString& user, const QString& server) {
  const directory::ExchangeServer known = FindServer(server);
  std::optional<directory::MailUser> found = directory_.FindUser(user);
  // A mailbox logon also takes the name the directory shows, as a server resolves it.
  if (!found) found = directory_.FindUserByDisplayName(user);
  if (!found)
    NoSuchMailbox(user.trimmed());
  if (found->homeServer().compare(known.name, Qt::CaseInsensitive) != 0)
    throw ExchangeError(ExchangeFailure::NotOnServer,
                        QStringLiteral("The mailbox \"%1\" is not on the server \"%2\" but on \"%3\".")
                            .arg(ShownValue(found->displayName), ShownValue(known.name), ShownValue(found->homeServer())));
  return *found;
}

// The user is looked up over the read connection, then a separate connection binds as that user's
// DN. A wrong password throws from that Bind while the read connection keeps its own identity.
directory::MailUser ExchangeOrganisation::Authenticate(const QString& user, directory::Password password) {
  std::optional<directory::MailUser> found = directory_.FindUser(user);
  if (!found)
    throw directory::DirectoryError(directory::DirectoryFailure::UnknownUser,
                                    QStringLiteral("There is no mailbox user \"%1\" in the directory: check the user "
                                                   "name.")
                                        .arg(ShownValue(user.trimmed())));
  directory::DirectoryConnection asUser(file_.directoryUri, options_);
  asUser.Bind(found->dn, std::move(password));
  return *found;
}

// Tries logon names, then the legacy DN, then the display name, and returns the first match.
directory::MailUser ExchangeOrganisation::ResolveMailbox(const QString& addressOrName) {
  std::optional<directory::MailUser> found = directory_.FindUser(addressOrName);
  if (!found) found = directory_.FindUserByLegacyDn(addressOrName);
  if (!found) found = directory_.FindUserByDisplayName(addressOrName);
  if (!found)
    NoSuchMailbox(addressOrName.trimmed());
  return *found;
}

// The mailbox DN held in the entry ID is looked up as a legacy DN; an ID that does not parse fails
// as BadEntryId before any search.
directory::MailUser ExchangeOrganisation::MailboxOfStoreEntryId(const QByteArray& entryId) {
  std::optional<StoreEntryIdParts> parts = ParseStoreEntryId(entryId);
  if (!parts) throw ExchangeError(ExchangeFailure::BadEntryId, QStringLiteral("The text is not a mailbox store's entry ID."));
  std::optional<directory::MailUser> found = directory_.FindUserByLegacyDn(parts->mailboxDn);
  if (!found)
    NoSuchMailbox(parts->mailboxDn);
  return *found;
}

}  // namespace exchange

// An Exchange organisation as the stand-in's logons see it: its directory (read with the
// organisation file's read account, or anonymously) and its mailbox database. The checks behind
// the mailbox, hosted and entry-ID openings live here; failures are ExchangeError or
// directory::DirectoryError with texts that say why.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/directory/directory_connection.h"
#include "platform/directory/exchange_directory.h"
#include "platform/exchange/mailbox_database.h"
#include "platform/exchange/organisation_file.h"

namespace exchange {

class ExchangeOrganisation {
 public:
  // Connects to the directory and binds with the read account (anonymously without one).
  explicit ExchangeOrganisation(OrganisationFile file, directory::ConnectionOptions options = {});
  // The organisation of OrganisationFile::DefaultPath().
  static std::unique_ptr<ExchangeOrganisation> OpenDefault(directory::ConnectionOptions options = {});

  const OrganisationFile& file() const { return file_; }
  directory::ExchangeDirectory& directory() { return directory_; }
  MailboxDatabase& stores() { return stores_; }

  // The Exchange server of that name (letter case aside). Throws UnknownServer.
  directory::ExchangeServer FindServer(const QString& name);
  // The mailbox logon's check: the typed user (mail, user principal name or account name)
  // exists and its home server is the named one. Throws UnknownServer, UnknownMailbox or
  // NotOnServer.
  directory::MailUser FindMailbox(const QString& user, const QString& server);
  // The hosted logon's check: a simple bind as the user with the password; the directory
  // decides. Throws DirectoryError (UnknownUser, WrongPassword, PasswordMissing, ...).
  directory::MailUser Authenticate(const QString& user, directory::Password password);
  // The mailbox another user's store is opened by: a mail address, user principal name or
  // account name, a legacy DN, or a display name. Throws UnknownMailbox.
  directory::MailUser ResolveMailbox(const QString& addressOrName);
  // The mail user whose legacy DN an entry ID built by BuildStoreEntryId names. Throws
  // BadEntryId or UnknownMailbox.
  directory::MailUser MailboxOfStoreEntryId(const QByteArray& entryId);

 private:
  OrganisationFile file_;
  directory::ConnectionOptions options_;
  directory::DirectoryConnection connection_;
  directory::ExchangeDirectory directory_;
  MailboxDatabase stores_;
};

}  // namespace exchange

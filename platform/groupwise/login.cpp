/*
 * Resolves a login switch to an open post office store and a user record, turning store errors and
 * refusals into com::DispatchException. OpenMailbox parses the switch, and MailboxOf dispatches on
 * its kind to DefaultMailbox, OnlineMailbox or FolderMailbox. Each of those opens the store
 * through OpenOffice and finds the user. The online and folder paths check the password through
 * CheckedUser, while the default path takes the configured user without one. Only after a user is
 * accepted does OpenMailbox read that user's root folder, so a store whose folder tree cannot be
 * read still fails the login.
 */
#include "platform/groupwise/login.h"

#include <QDir>
#include <QFileInfo>

#include "common/shown_value.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/client_config.h"
#include "platform/groupwise/login_switch.h"
#include "platform/groupwise/store/password_hash.h"
#include "platform/groupwise/store/schema.h"

namespace groupwise {
namespace {

// Every refusal here goes through this function, so callers see a single exception type.
[[noreturn]] void Refuse(const QString& text) { throw com::DispatchException(text); }

std::shared_ptr<store::PostOffice> OpenOffice(const QString& path) {
  try {
    // Only StoreError is translated; any other exception passes through unchanged.
    return store::PostOffice::Open(path);
  } catch (const store::StoreError& e) {
    // Refuse never returns, so no return is needed after the catch.
    Refuse(e.text());
  }
}

store::UserRecord CheckedUser(store::PostOffice& office, const QString& userId, const QString& password) {
  std::optional<store::UserRecord> user;
  try {
    user = office.FindUser(userId);
  } catch (const store::StoreError& e) {
    Refuse(e.text());
  }
  if (!user)
    Refuse(QStringLiteral("The user ID \"%1\" is not known at the post office %2.")
               .arg(ShownValue(userId), ShownValue(office.path())));
  // An empty hash is a password never set: it is told as a wrong one.
  if (!user->passwordHash.isEmpty() && !store::HashWithinWorkBound(user->passwordHash))
    Refuse(QStringLiteral("The password for the user ID \"%1\" cannot be checked: its hash at the post office %2 is "
                          "of a kind or a cost that takes more work than a login may.")
               .arg(ShownValue(userId), ShownValue(office.path())));
  if (!store::VerifyPassword(password, user->passwordHash))
    Refuse(QStringLiteral("The password for the user ID \"%1\" is not correct.").arg(ShownValue(userId)));
  return *user;
}

Mailbox DefaultMailbox() {
  QString configPath = ClientConfig::Path();
  ClientConfig config = ClientConfig::Load(configPath);
  // Load gives empty fields for a missing file, so a missing configuration is refused here too.
  if (config.defaultPostOffice.isEmpty() || config.defaultUserId.isEmpty())
    Refuse(QStringLiteral("No default mailbox is configured in %1.").arg(ShownValue(configPath)));
  // The user is filled in below, once it is found.
  Mailbox mailbox{OpenOffice(config.defaultPostOffice), {}};
  std::optional<store::UserRecord> user;
  try {
    // The configured user ID is taken without any password check.
    user = mailbox.office->FindUser(config.defaultUserId);
  } catch (const store::StoreError& e) {
    Refuse(e.text());
  }
  if (!user)
    Refuse(QStringLiteral("The default mailbox \"%1\" is not at the post office %2.")
               .arg(ShownValue(config.defaultUserId), ShownValue(config.defaultPostOffice)));
  mailbox.user = *user;
  return mailbox;
}

Mailbox OnlineMailbox(const QString& userId, const QString& address, int port, const QString& password) {
  ClientConfig config = ClientConfig::Load(ClientConfig::Path());
  // The address matches without regard to case, so "HOST" finds an entry configured as "host".
  std::optional<QString> file = config.PostOfficeAt(address, port);
  if (!file) Refuse(QStringLiteral("No post office answers at %1:%2.").arg(ShownValue(address)).arg(port));
  Mailbox mailbox{OpenOffice(*file), {}};
  mailbox.user = CheckedUser(*mailbox.office, userId, password);
  return mailbox;
}

// A caching or remote mailbox folder holds the store of one user.
Mailbox FolderMailbox(const QString& userId, const QString& folder, const QString& password) {
  QFileInfo info(folder);
  // isDir is false for a path that does not exist as well as for a plain file.
  if (!info.isDir()) Refuse(QStringLiteral("The mailbox folder %1 does not exist.").arg(ShownValue(folder)));
  QString storePath = QDir(folder).filePath(QLatin1String(store::kMailboxStoreName));
  if (!QFileInfo::exists(storePath))
    Refuse(QStringLiteral("The mailbox folder %1 holds no mailbox: %2 is missing.")
        .arg(ShownValue(folder), ShownValue(storePath)));
  Mailbox mailbox{OpenOffice(storePath), {}};
  // With a user ID the store may hold any number of users. Without one it must hold exactly one,
  // and that user's ID is used.
  if (!userId.isEmpty()) {
    mailbox.user = CheckedUser(*mailbox.office, userId, password);
    return mailbox;
  }
  std::vector<store::UserRecord> users;
  try {
    users = mailbox.office->Users();
  } catch (const store::StoreError& e) {
    Refuse(e.text());
  }
  // For example, a store with two users and no user ID given is refused as holding 2 mailboxes.
  if (users.size() != 1)
    Refuse(QStringLiteral("The mailbox store %1 holds %2 mailboxes instead of one.")
        .arg(ShownValue(storePath)).arg(users.size()));
  // The password is still checked for the sole user.
  mailbox.user = CheckedUser(*mailbox.office, users.front().userId, password);
  return mailbox;
}

Mailbox MailboxOf(const LoginSwitch& parsed, const QString& userId, const QString& password) {
  switch (parsed.kind) {
    case LoginSwitch::Kind::Default: return DefaultMailbox();
    case LoginSwitch::Kind::Online: return OnlineMailbox(userId, parsed.address, parsed.port, password);
    case LoginSwitch::Kind::Caching:
    // Caching and remote share one path; the kind only decided which prefix was parsed.
    case LoginSwitch::Kind::Remote: return FolderMailbox(userId, parsed.folder, password);
  }
  // Reached only for a kind outside the listed enumerators.
  Refuse(QStringLiteral("The login switch is not valid."));
}

}  // namespace

Mailbox OpenMailbox(const QString& userId, const QString& switchText, const QString& password) {
  // An empty text parses to the default kind, and malformed text gives nothing.
  std::optional<LoginSwitch> parsed = ParseLoginSwitch(switchText);
  if (!parsed) Refuse(QStringLiteral("The login switch is not valid."));
  Mailbox mailbox = MailboxOf(*parsed, userId, password);
  // Read once the password is right, so that a wrong one costs no reading of the file; a tree
  // deeper than the readers go still refuses the login.
  try {
    // The result is discarded; the call is made only so a read error refuses the login.
    mailbox.office->RootFolder(mailbox.user.id);
  } catch (const store::StoreError& e) {
    Refuse(e.text());
  }
  return mailbox;
}

}  // namespace groupwise

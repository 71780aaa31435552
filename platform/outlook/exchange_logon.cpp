/*
 * Carries out the three logons on a SessionState. Each one runs its steps inside Logon, which
 * refuses a second logon, calls AbandonLogon on any exception before rethrowing it, and marks the
 * session logged on only after every step has succeeded. The steps open an organisation and find
 * the user's mailbox in it. AttachMailbox records that mailbox as session.mailbox and reserves its
 * store. AttachArchiveAndPublicFolders reads session.mailbox, so it must come after. The profile
 * logon then adds each personal folders file that the profile lists, after its Exchange stores.
 */
#include "platform/outlook/exchange_logon.h"

#include <QFileInfo>

#include "common/shown_value.h"
#include "platform/directory/directory_error.h"
#include "platform/directory/password.h"
#include "platform/exchange/exchange_error.h"
#include "platform/exchange/profiles_file.h"
#include "platform/outlook/store_files.h"

namespace outlook {
namespace {

using exchange::StoreKind;

// Whitespace-only text counts as missing; the message names the missing field.
void RequireText(const QString& text, const char* what) {
  if (text.trimmed().isEmpty()) Raise(QStringLiteral("No %1 was given.").arg(QString::fromUtf8(what)));
}

void ListMailbox(SessionState& session, const directory::MailUser& user, int32_t kind) {
  // A mailbox the session already lists is not added a second time, as when two services of a
  // profile name the same mailbox.
  if (session.FindOrganisationStore(StoreKind::Mailbox, user.legacyExchangeDn)) return;
  session.AddStore(std::make_unique<SessionStore>(session.organisation->stores(), StoreKind::Mailbox, kind, user), true);
}

// The logged-on mailbox (reserved now: a store in use or damaged fails the logon, but a logon
// given up before the mailbox is used leaves no new store file), then its archive and the public
// folders.
void AttachMailbox(SessionState& session, const directory::MailUser& user) {
  session.mailbox = user;
  ListMailbox(session, user, store_kind::kPrimaryMailbox);
  // Expects the store that ListMailbox has just appended to be the last one in the list.
  session.stores().back()->Reserve();
}

void AttachArchiveAndPublicFolders(SessionState& session) {
  exchange::MailboxDatabase& database = session.organisation->stores();
  // session.mailbox is set by AttachMailbox, which therefore has to run before this function.
  if (session.mailbox->hasArchive())
    session.AddStore(std::make_unique<SessionStore>(database, StoreKind::Archive, store_kind::kArchive, *session.mailbox), true);
  session.AddStore(std::make_unique<SessionStore>(database, StoreKind::PublicFolders, store_kind::kPublicFolders), true);
}

// Runs the logon; whatever it set up goes again when it fails.
template <typename Steps>
void Logon(SessionState& session, Steps&& steps) {
  if (session.loggedOn()) Raise(QStringLiteral("The session is already logged on."));
  try {
    steps();
  } catch (...) {
    // Every exception passes through here, the texts from Raise included, so no half-built
    // organisation or store list is left behind; the same exception then reaches the caller.
    session.AbandonLogon();
    throw;
  }
  // Outside the try, so the session counts as logged on only when no step has thrown.
  session.MarkLoggedOn();
}

void AddProfileFile(SessionState& session, const exchange::ProfileService& service, quint64 parentWindow) {
  // A file the session already has open is skipped rather than opened twice.
  if (session.FindFileStore(service.pstPath.toStdString())) return;
  if (!QFileInfo::exists(service.pstPath))
    Raise(QStringLiteral("The personal folders file \"%1\" of the profile does not exist.")
        .arg(ShownValue(service.pstPath)));
  session.AddFileStore(OpenStoreFile(service.pstPath, {}, parentWindow), service.pstPath.toStdString());
}

}  // namespace

void LogonMailbox(SessionState& session, const QString& user, const QString& server) {
  Logon(session, [&] {
    RequireText(user, "mailbox user");
    RequireText(server, "Exchange server");
    session.organisation = exchange::ExchangeOrganisation::OpenDefault();
    AttachMailbox(session, session.organisation->FindMailbox(user, server));
    AttachArchiveAndPublicFolders(session);
  });
}

void LogonHostedMailbox(SessionState& session, const QString& mailbox, const QString& user, QString password) {
  // The parameter is this function's own copy, so Take works on that copy and not on the caller's
  // string.
  directory::Password secret = directory::Password::Take(password);
  Logon(session, [&] {
    RequireText(mailbox, "mailbox address");
    RequireText(user, "user name");
    session.organisation = exchange::ExchangeOrganisation::OpenDefault();
    directory::MailUser owner = session.organisation->Authenticate(user, std::move(secret));
    // The bind proved who the user is, not a right to someone else's mailbox.
    std::optional<directory::MailUser> wanted = session.organisation->directory().FindUser(mailbox);
    // A mailbox the directory does not know fails the same way as another user's mailbox. For
    // example, user A who names B's mailbox finds B, whose dn differs from A's.
    if (!wanted || wanted->dn != owner.dn)
      Raise(QStringLiteral("%1 can log on only to their own mailbox, not to \"%2\".")
          .arg(ShownValue(owner.displayName), ShownValue(mailbox.trimmed())));
    AttachMailbox(session, owner);
    AttachArchiveAndPublicFolders(session);
  });
}

void LogonProfile(SessionState& session, const QString& name, quint64 parentWindow) {
  Logon(session, [&] {
    exchange::ProfilesFile file;
    const exchange::Profiles profiles = file.Read();
    // A blank name, spaces included, falls back to the default profile; a given name is matched
    // after trimming.
    const QString wanted = name.trimmed().isEmpty() ? profiles.defaultProfile : name.trimmed();
    if (wanted.isEmpty()) Raise(QStringLiteral("No profile was given and there is no default profile."));
    const exchange::Profile* profile = profiles.Find(wanted);
    if (!profile) Raise(QStringLiteral("There is no Outlook profile \"%1\".").arg(ShownValue(wanted)));
    session.profile = SessionState::Profile{profile->name, file.path()};

    // The first Exchange service is the profile's own mailbox; every other one names a mailbox it
    // also opens, in the same organisation.
    for (const exchange::ProfileService& service : profile->services) {
      if (service.kind != exchange::ProfileService::Kind::Exchange) continue;
      // The first Exchange service loads the organisation from its file and becomes the primary
      // mailbox.
      if (!session.organisation) {
        session.organisation =
            std::make_unique<exchange::ExchangeOrganisation>(exchange::OrganisationFile::Load(service.organisationFile));
        AttachMailbox(session, session.organisation->FindMailbox(service.mailbox, service.server));
      } else if (QFileInfo(service.organisationFile) != QFileInfo(session.organisation->file().path)) {
        Raise(QStringLiteral("The profile \"%1\" names mailboxes of two organisations; a profile holds one.")
            .arg(ShownValue(profile->name)));
      } else {
        // Later services of the same organisation are listed as delegate mailboxes; they are not
        // reserved.
        ListMailbox(session, session.organisation->FindMailbox(service.mailbox, service.server), store_kind::kDelegateMailbox);
      }
    }
    // Archive and public folders are added once, after every mailbox, and only when some Exchange
    // service was found; a profile of personal folders files alone opens no organisation.
    if (session.organisation) AttachArchiveAndPublicFolders(session);
    // A second pass, so the store list holds the Exchange stores first and the personal folders
    // files after them.
    for (const exchange::ProfileService& service : profile->services) {
      if (service.kind == exchange::ProfileService::Kind::Pst) AddProfileFile(session, service, parentWindow);
    }
  });
}

}  // namespace outlook

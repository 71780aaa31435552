/*
 * Configures the profile that the session's last profile logon named. Configure reads the profiles
 * file and asks the dialog service for a server and mailbox. It repeats the question with the
 * failure's text until the directory resolves the answer. Then it writes the resulting Exchange
 * service back through the file's Change callback. Configured and Configure both read the file
 * afresh on each call, so changes made elsewhere are seen.
 */
#include <QFileInfo>
#include <optional>

#include "common/shown_value.h"
#include "platform/directory/directory_error.h"
#include "platform/exchange/exchange_error.h"
#include "platform/exchange/exchange_organisation.h"
#include "platform/members/outlook.h"
#include "platform/outlook/profile_objects.h"
#include "platform/ui/dialog_service.h"

namespace outlook {
namespace {

// Returns the profile's first Exchange service, or null when the profile has none.
const exchange::ProfileService* ExchangeServiceOf(const exchange::Profile& profile) {
  for (const exchange::ProfileService& service : profile.services)
    if (service.kind == exchange::ProfileService::Kind::Exchange) return &service;
  return nullptr;
}

// The mailbox the settings name, checked as a mailbox logon checks it, as an Exchange service.
exchange::ProfileService ResolveSettings(const ui::ExchangeSettings& settings) {
  // Blank or whitespace-only fields raise before the organisation is opened, so the dialog shows
  // this text as its problem.
  if (settings.server.trimmed().isEmpty() || settings.mailbox.trimmed().isEmpty())
    throw exchange::ExchangeError(exchange::ExchangeFailure::UnknownMailbox,
                                  QStringLiteral("Type both the Exchange server and the mailbox."));
  std::unique_ptr<exchange::ExchangeOrganisation> organisation = exchange::ExchangeOrganisation::OpenDefault();
  const directory::MailUser user = organisation->FindMailbox(settings.mailbox, settings.server);
  exchange::ProfileService service;
  // The path is made absolute so that the stored organisation file does not depend on the current
  // directory.
  service.organisationFile = QFileInfo(organisation->file().path).absoluteFilePath();
  service.server = user.homeServer();
  service.mailbox = user.mail;
  // A freshly resolved service is online; Configure keeps an existing service's state instead.
  service.providerState = exchange::ProfileService::kOnline;
  return service;
}

}  // namespace

com::Variant ProfileConfigurationOf(const std::shared_ptr<SessionState>& session) {
  // With no profile logon there is no name, and the member returns an empty variant rather than an
  // object.
  if (session->profileName.trimmed().isEmpty()) return {};
  return com::Variant::Dispatch(std::make_shared<ProfileConfiguration>(session, session->profileName));
}

com::Variant ProfileConfiguration::Call(com::DispId id, com::CallKind, const Args& args) {
  switch (id) {
    case member::profile_configuration::kConfigured:
      // Gives 1 when the profile has any service at all, not only an Exchange one, and 0 when it
      // has none.
      return com::Variant::I4(CurrentProfile(exchange::ProfilesFile()).services.empty() ? 0 : 1);
    case member::profile_configuration::kConfigure:
      // Without an argument the session's parent window owns the dialog. An argument is read as a
      // signed 32-bit number and reinterpreted as unsigned, so -1 becomes 4294967295.
      Configure(args.empty() ? session()->parentWindow : static_cast<uint32_t>(args[0].ToI4()));
      return {};
    default: MemberNotFound();
  }
}

exchange::Profile ProfileConfiguration::CurrentProfile(const exchange::ProfilesFile& file) const {
  const exchange::Profiles profiles = file.Read();
  const exchange::Profile* profile = profiles.Find(profileName_);
  // The name is trimmed only for the message; the lookup uses it as stored.
  if (!profile)
    Raise(QStringLiteral("There is no Outlook profile named \"%1\".").arg(ShownValue(profileName_.trimmed())));
  return *profile;
}

void ProfileConfiguration::Configure(quint64 ownerWindowId) {
  exchange::ProfilesFile file;
  const exchange::Profile profile = CurrentProfile(file);
  ui::ExchangeSettingsRequest request{ownerWindowId, QStringLiteral("Profile Settings"),
                                      QStringLiteral("The Exchange server and the mailbox of the profile \"%1\":")
                                          .arg(ShownValue(profile.name)),
                                      {},
                                      {}};
  // The dialog opens with the profile's current Exchange settings, when it has any.
  if (const exchange::ProfileService* current = ExchangeServiceOf(profile))
    request.proposed = {current->server, current->mailbox};
  // As a settings dialog does, it asks again with the reason until the answer holds or the user
  // gives up.
  std::optional<exchange::ProfileService> service;
  while (!service) {
    const std::optional<ui::ExchangeSettings> answer = ui::Dialogs().AskExchangeSettings(request);
    // Cancelling the dialog raises, leaving the file untouched.
    if (!answer) Raise(QStringLiteral("The profile \"%1\" was not configured.").arg(ShownValue(profile.name)));
    try {
      service = ResolveSettings(*answer);
    } catch (const exchange::ExchangeError& e) {
      // Only directory and Exchange failures are shown for another try; any other exception leaves
      // the loop and the call.
      request.problem = e.text();
    } catch (const directory::DirectoryError& e) {
      request.problem = e.text();
    }
    // The rejected answer is proposed again, so the user edits it rather than retyping it.
    request.proposed = *answer;
  }
  // The profile is looked up again inside the change, because the file may have changed while the
  // dialog was open.
  file.Change([&](exchange::Profiles& all) {
    const exchange::Profile* found = all.Find(profileName_);
    if (!found)
      Raise(QStringLiteral("The Outlook profile \"%1\" was deleted while it was configured.")
                 .arg(ShownValue(profile.name)));
    // Find gives a const pointer, so its offset in the vector gives the index of the entry to
    // change.
    std::vector<exchange::ProfileService>& services = all.profiles[static_cast<size_t>(found - all.profiles.data())].services;
    // Only the first Exchange service is replaced; the return skips the insertion below.
    for (exchange::ProfileService& existing : services) {
      if (existing.kind != exchange::ProfileService::Kind::Exchange) continue;
      // New settings keep the way the profile connects (online or cached).
      const int providerState = existing.providerState;
      existing = *service;
      existing.providerState = providerState;
      return;
    }
    // A profile without an Exchange service gets the new one at the front of its services.
    services.insert(services.begin(), *service);
  });
}

}  // namespace outlook

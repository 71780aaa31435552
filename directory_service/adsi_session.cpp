#include "directory_service/adsi_session.h"

#include <stdexcept>

#include "common/shown_value.h"
#include "directory_service/directory_place.h"
#include "platform/directory/directory_address.h"
#include "platform/directory/directory_error.h"

namespace adsi {
namespace {

using directory::DirectoryError;
using directory::DirectoryFailure;

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Over ldap:// a bind would cross the network in clear; ldaps:// and ldapi:// need nothing more.
bool NeedsStartTls(const QString& uri) { return uri.startsWith(QLatin1String("ldap://"), Qt::CaseInsensitive); }

bool Unanswered(const DirectoryError& e) {
  return e.failure() == DirectoryFailure::Unreachable || e.failure() == DirectoryFailure::TimedOut;
}

}  // namespace

AdsiSession::AdsiSession(const QString& domain, const QString& userName, directory::Password password,
                         const ServiceLookup& lookup, directory::ConnectionOptions options) {
  if (userName.trimmed().isEmpty() || password.isEmpty())
    Fail(QStringLiteral("Type the user name and the password to log on to the directory."));
  DirectoryPlace place = LocateDirectory(domain, lookup);
  domain_ = place.domain;
  Connect(place, options);
  directory_ = std::make_unique<directory::ExchangeDirectory>(*connection_, place.baseDn);
  if (!place.organisation) {
    // Active Directory takes the user principal name itself as the name to bind with.
    connection_->Bind(userName.trimmed(), std::move(password));
    return;
  }
  // Our organisation's directory knows its users by DN alone: the organisation's read account
  // finds the typed user, then the session binds as that user.
  const exchange::OrganisationFile& file = *place.organisation;
  if (file.readAccount.isEmpty())
    connection_->BindAnonymous();
  else
    connection_->Bind(file.readAccount, file.ReadPassword());
  std::optional<directory::MailUser> user = directory_->FindUser(userName);
  if (!user)
    Fail(QStringLiteral("There is no user \"%1\" in the directory of the domain \"%2\": check the user name.")
             .arg(ShownValue(userName.trimmed()), ShownValue(domain_)));
  connection_->Bind(user->dn, std::move(password));
}

void AdsiSession::Connect(const DirectoryPlace& place, directory::ConnectionOptions options) {
  QStringList unanswered;
  for (const QString& uri : place.uris) {
    auto connection = std::make_unique<directory::DirectoryConnection>(uri, options);
    try {
      if (NeedsStartTls(uri)) connection->StartTls();
      connection_ = std::move(connection);
      return;
    } catch (const DirectoryError& e) {
      // The organisation file names one directory, whose own text says what to check.
      if (!place.listedByDns || !Unanswered(e)) throw;
      unanswered.append(directory::ShownDirectoryAddress(uri));
    }
  }
  Fail(QStringLiteral("No directory server of the domain \"%1\" answers (%2). Check the network connection and try "
                      "again.")
           .arg(ShownValue(domain_), ShownValue(unanswered.join(QStringLiteral(", ")))));
}

std::unique_ptr<ExchangeList> AdsiSession::ListServers() {
  auto servers = std::make_unique<ExchangeList>();
  for (const directory::ExchangeServer& server : directory_->Servers()) {
    auto record = std::make_unique<ST_EXCHANGE>();
    record->SetName(server.name);
    servers->push_back(std::move(record));
  }
  if (servers->empty())
    Fail(QStringLiteral("The directory of the domain \"%1\" lists no Exchange server.").arg(ShownValue(domain_)));
  return servers;
}

void AdsiSession::FillMailboxes(ST_EXCHANGE& server) {
  if (!server.mailboxes) server.mailboxes = std::make_unique<MailboxList>();
  directory_->ForEachUserOfServer(server.name, [&](const directory::MailUser& user) {
    // Mailboxes are shown and matched by display name: one without can be neither.
    if (user.displayName.isEmpty()) return;
    auto mailbox = std::make_unique<ST_MAILBOX_DETAIL>();
    mailbox->field[ST_MAILBOX_DETAIL::kDisplayName] = user.displayName;
    mailbox->field[ST_MAILBOX_DETAIL::kAddress] = user.legacyExchangeDn;
    mailbox->field[ST_MAILBOX_DETAIL::kShownAddress] = user.mail;
    server.mailboxes->push_back(std::move(mailbox));
  });
}

}  // namespace adsi

// The Exchange reading of a directory, with the attribute and class names Active Directory uses
// for Exchange: servers are msExchExchangeServer entries below the configuration container,
// mail users carry legacyExchangeDN and msExchHomeServerName (the home server's legacy DN, ending
// in "/cn=<server>"). Typed names are escaped before they go into a filter.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/directory/directory_connection.h"

namespace directory {

struct ExchangeServer {
  QString name;  // cn
  QString dn;
};

struct MailUser {
  QString dn;
  QString displayName;
  QString mail;
  QString userPrincipalName;
  QString accountName;  // sAMAccountName, else uid
  QString legacyExchangeDn;
  QString homeServerDn;  // msExchHomeServerName
  QString archiveName;   // msExchArchiveName; empty without an archive

  // The home server's name: what follows the last "/cn=" of its legacy DN.
  QString homeServer() const;
  bool hasArchive() const { return !archiveName.isEmpty(); }
};

class ExchangeDirectory {
 public:
  ExchangeDirectory(DirectoryConnection& connection, QString baseDn);

  // Servers live below "cn=Configuration," + the base DN, as in Active Directory.
  QString configurationDn() const;
  std::vector<ExchangeServer> Servers();
  std::optional<ExchangeServer> FindServer(const QString& name);

  // The address lists a mail user's showInAddressBook names, below a configuration container.
  static QString GlobalAddressListDn(const QString& configurationDn);
  static QString AllUsersListDn(const QString& configurationDn);

  // Every mail user (the list of all users), in the directory's order.
  void ForEachUser(const std::function<void(const MailUser&)>& visit);
  // The mail users of the global address list: those it names and those that name no list.
  void ForEachUserOfGlobalList(const std::function<void(const MailUser&)>& visit);
  // The mail users whose home server is the named server.
  void ForEachUserOfServer(const QString& server, const std::function<void(const MailUser&)>& visit);
  std::vector<MailUser> Users();
  std::vector<MailUser> UsersOfServer(const QString& server);

  // The mail user whose mail address, user principal name or account name is the typed text
  // (letter case aside); none when no one matches. Throws AmbiguousUser when several do.
  std::optional<MailUser> FindUser(const QString& typed);
  std::optional<MailUser> FindUserByLegacyDn(const QString& legacyDn);
  // The mail user of that display name (letter case aside); throws AmbiguousUser when several.
  std::optional<MailUser> FindUserByDisplayName(const QString& displayName);

 private:
  std::optional<MailUser> FindOne(const QString& filter, const QString& typed);
  void SearchUsers(const QString& condition, const std::function<void(const MailUser&)>& visit);

  DirectoryConnection& connection_;
  QString baseDn_;
};

}  // namespace directory

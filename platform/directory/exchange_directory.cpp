/*
 * Reads Exchange servers and mail users out of an LDAP directory through a DirectoryConnection it
 * borrows. Server lookups search the configuration container below the base DN. Every user query
 * goes through SearchUsers, which ANDs the mail-user test with a caller's condition and turns each
 * entry into a MailUser for the visitor. The collecting and single-match methods are thin layers
 * over these visitors, and each typed value passes through FilterValue before it enters a filter.
 */
#include "platform/directory/exchange_directory.h"

#include "common/shown_value.h"
#include "platform/directory/directory_error.h"
#include "platform/directory/directory_text.h"

namespace directory {
namespace {

// The attributes each user search asks for; ToMailUser reads only these, so a new MailUser field
// needs its attribute added here too.
const QStringList kUserAttributes = {
    QStringLiteral("displayName"),      QStringLiteral("mail"),
    QStringLiteral("userPrincipalName"), QStringLiteral("sAMAccountName"),
    QStringLiteral("uid"),              QStringLiteral("legacyExchangeDN"),
    QStringLiteral("msExchHomeServerName"), QStringLiteral("msExchArchiveName"),
};

// A mail user has a mailbox: a legacy DN and a home server.
const QString kAddressListsContainer = QStringLiteral("cn=Address Lists Container,cn=Microsoft Exchange,cn=Services,");
// Two filter items with no enclosing operator: they form a valid filter only once SearchUsers
// wraps them in "(&...)".
const QString kMailUser = QStringLiteral("(legacyExchangeDN=*)(msExchHomeServerName=*)");

MailUser ToMailUser(const DirectoryEntry& entry) {
  MailUser user;
  user.dn = entry.dn;
  user.displayName = entry.value("displayName");
  user.mail = entry.value("mail");
  user.userPrincipalName = entry.value("userPrincipalName");
  user.accountName = entry.value("sAMAccountName");
  // When sAMAccountName gives an empty value, uid is used instead.
  if (user.accountName.isEmpty()) user.accountName = entry.value("uid");
  user.legacyExchangeDn = entry.value("legacyExchangeDN");
  user.homeServerDn = entry.value("msExchHomeServerName");
  user.archiveName = entry.value("msExchArchiveName");
  return user;
}

}  // namespace

QString MailUser::homeServer() const {
  // Example: "/o=Org/ou=Site/cn=Servers/cn=MAIL01" gives "MAIL01", and a DN without "/cn=" gives
  // an empty name; the match ignores case, and the 4 skips "/cn=" itself.
  qsizetype at = homeServerDn.lastIndexOf(QStringLiteral("/cn="), -1, Qt::CaseInsensitive);
  return at < 0 ? QString() : homeServerDn.mid(at + 4);
}

ExchangeDirectory::ExchangeDirectory(DirectoryConnection& connection, QString baseDn)
    : connection_(connection), baseDn_(std::move(baseDn)) {}

QString ExchangeDirectory::configurationDn() const { return QStringLiteral("cn=Configuration,") + baseDn_; }

std::vector<ExchangeServer> ExchangeDirectory::Servers() {
  std::vector<ExchangeServer> servers;
  connection_.Search(configurationDn(), SearchScope::Subtree, QStringLiteral("(objectClass=msExchExchangeServer)"),
                     {QStringLiteral("cn")}, [&](const DirectoryEntry& entry) {
                       servers.push_back({entry.value("cn"), entry.dn});
                     });
  return servers;
}

std::optional<ExchangeServer> ExchangeDirectory::FindServer(const QString& name) {
  std::optional<ExchangeServer> found;
  QString filter = QStringLiteral("(&(objectClass=msExchExchangeServer)(cn=%1))").arg(FilterValue(name));
  connection_.Search(configurationDn(), SearchScope::Subtree, filter, {QStringLiteral("cn")},
                     [&](const DirectoryEntry& entry) {
                       // Only the first matching entry is kept; any further entries the search
                       // returns are ignored.
                       if (!found) found = ExchangeServer{entry.value("cn"), entry.dn};
                     });
  return found;
}

void ExchangeDirectory::SearchUsers(const QString& condition, const std::function<void(const MailUser&)>& visit) {
  // With an empty condition the filter is just "(&" + kMailUser + ")", which matches every mail
  // user.
  connection_.Search(baseDn_, SearchScope::Subtree, QStringLiteral("(&%1%2)").arg(kMailUser, condition),
                     kUserAttributes, [&](const DirectoryEntry& entry) { visit(ToMailUser(entry)); });
}

void ExchangeDirectory::ForEachUser(const std::function<void(const MailUser&)>& visit) { SearchUsers({}, visit); }

QString ExchangeDirectory::GlobalAddressListDn(const QString& configurationDn) {
  return QStringLiteral("cn=Default Global Address List,cn=All Global Address Lists,") + kAddressListsContainer +
         configurationDn;
}

QString ExchangeDirectory::AllUsersListDn(const QString& configurationDn) {
  return QStringLiteral("cn=All Users,cn=All Address Lists,") + kAddressListsContainer + configurationDn;
}

void ExchangeDirectory::ForEachUserOfGlobalList(const std::function<void(const MailUser&)>& visit) {
  // The list's DN goes in as a filter value, not a search base, so it is escaped like typed text.
  SearchUsers(QStringLiteral("(|(!(showInAddressBook=*))(showInAddressBook=%1))")
                  .arg(FilterValue(GlobalAddressListDn(configurationDn()))),
              visit);
}

void ExchangeDirectory::ForEachUserOfServer(const QString& server, const std::function<void(const MailUser&)>& visit) {
  // The server name is escaped, but the "*" before "/cn=" stays a wildcard standing for the rest
  // of the legacy DN.
  SearchUsers(QStringLiteral("(msExchHomeServerName=*/cn=%1)").arg(FilterValue(server)), [&](const MailUser& user) {
    // The filter's final part also matches a longer name ending the same way after a "/cn=".
    if (user.homeServer().compare(server, Qt::CaseInsensitive) == 0) visit(user);
  });
}

std::vector<MailUser> ExchangeDirectory::Users() {
  std::vector<MailUser> users;
  ForEachUser([&](const MailUser& user) { users.push_back(user); });
  return users;
}

std::vector<MailUser> ExchangeDirectory::UsersOfServer(const QString& server) {
  std::vector<MailUser> users;
  ForEachUserOfServer(server, [&](const MailUser& user) { users.push_back(user); });
  return users;
}

// Keeps the first match and counts the rest: the whole result is read before more than one match
// throws AmbiguousUser, and no match returns an empty optional.
std::optional<MailUser> ExchangeDirectory::FindOne(const QString& condition, const QString& typed) {
  std::optional<MailUser> found;
  int matches = 0;
  SearchUsers(condition, [&](const MailUser& user) {
    if (++matches == 1) found = user;
  });
  if (matches > 1)
    throw DirectoryError(DirectoryFailure::AmbiguousUser,
                         QStringLiteral("\"%1\" names more than one mailbox: type the full e-mail address.")
                             .arg(ShownValue(typed)));
  return found;
}

std::optional<MailUser> ExchangeDirectory::FindUser(const QString& typed) {
  QString trimmed = typed.trimmed();
  // Blank or whitespace-only input never reaches the directory and yields no user rather than an
  // error.
  if (trimmed.isEmpty()) return std::nullopt;
  QString value = FilterValue(trimmed);
  // One escaped value fills all four %1 slots, so typed "a*b" is searched as the literal a\2ab in
  // each attribute.
  return FindOne(QStringLiteral("(|(mail=%1)(userPrincipalName=%1)(sAMAccountName=%1)(uid=%1))").arg(value), trimmed);
}

std::optional<MailUser> ExchangeDirectory::FindUserByLegacyDn(const QString& legacyDn) {
  if (legacyDn.trimmed().isEmpty()) return std::nullopt;
  return FindOne(QStringLiteral("(legacyExchangeDN=%1)").arg(FilterValue(legacyDn.trimmed())), legacyDn);
}

std::optional<MailUser> ExchangeDirectory::FindUserByDisplayName(const QString& displayName) {
  if (displayName.trimmed().isEmpty()) return std::nullopt;
  return FindOne(QStringLiteral("(displayName=%1)").arg(FilterValue(displayName.trimmed())), displayName.trimmed());
}

}  // namespace directory

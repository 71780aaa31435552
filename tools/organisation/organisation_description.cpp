/*
 * Turns a JSON description, or one of the built-in demo and benchmark sets, into an
 * OrganisationDescription and derives the directory names from it. Every factory fills the public
 * fields and then calls Complete. Complete fills in each user's display name, mail and home server
 * and throws std::invalid_argument at the first fault, so a description returned from here has
 * been completed and checked. BaseDn, LegacyDn and ServerLegacyDn read only the domain and
 * organisation, and they rely on Complete having given the organisation its default.
 */
#include "tools/organisation/organisation_description.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <stdexcept>

#include "platform/directory/directory_text.h"

namespace organisation {
namespace {

// Every refusal in this file goes through here, so callers of FromJson and Complete only ever see
// std::invalid_argument carrying the given text.
[[noreturn]] void Bad(const QString& what) { throw std::invalid_argument(what.toStdString()); }

// A missing key or a value that is not a string gives an empty string, which Complete then fills
// in or refuses.
QString Text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// The demo post office's accounts, with the same display names and addresses.
struct DemoPerson {
  const char* account;
  const char* name;
};
// Demo later gives index 0 (alice) an archive and moves index 2 (carol) to the second server, so
// reordering this table changes who gets which.
constexpr DemoPerson kDemoPeople[] = {{"alice", "Alice Archer"}, {"bob", "Bob Baker"}, {"carol", "Carol Chen"}};
constexpr const char* kDemoPassword = "demo";

}  // namespace

// Only a syntax error stops the parse here. Missing or wrongly typed fields arrive empty or at
// their defaults and are judged by Complete at the end. A root that is not an object yields an
// empty object, so it is refused for having no domain.
OrganisationDescription OrganisationDescription::FromJson(const QByteArray& json) {
  QJsonParseError error{};
  QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError)
    Bad(QStringLiteral("the description is not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset));
  QJsonObject root = document.object();
  OrganisationDescription d;
  d.domain = Text(root, "domain");
  d.organisation = Text(root, "organisation");
  for (const QJsonValue& s : root.value(QLatin1String("servers")).toArray()) d.servers.append(s.toString());
  for (const QJsonValue& u : root.value(QLatin1String("users")).toArray()) {
    QJsonObject o = u.toObject();
    // The fields follow UserDescription's order; inGlobalList is not read from JSON and keeps its
    // default of true.
    d.users.push_back({Text(o, "account"), Text(o, "name"), Text(o, "mail"), Text(o, "server"), Text(o, "password"),
                       o.value(QLatin1String("archive")).toBool()});
  }
  for (const QJsonValue& p : root.value(QLatin1String("profiles")).toArray()) {
    QJsonObject o = p.toObject();
    // An absent or non-numeric providerState becomes 4.
    d.profiles.push_back({Text(o, "name"), Text(o, "account"), o.value(QLatin1String("providerState")).toInt(4)});
  }
  // These defaults match the struct's own, so leaving the keys out changes nothing.
  d.readAccount = root.value(QLatin1String("readAccount")).toBool(true);
  d.sizeLimit = root.value(QLatin1String("sizeLimit")).toInt(1000);
  d.Complete();
  return d;
}

OrganisationDescription OrganisationDescription::Demo() {
  OrganisationDescription d;
  d.domain = QStringLiteral("demo.kelvara.test");
  d.organisation = QStringLiteral("Kelvara Demo");
  d.servers = {QStringLiteral("EXCH01"), QStringLiteral("EXCH02")};
  for (const DemoPerson& p : kDemoPeople)
    d.users.push_back({QString::fromLatin1(p.account), QString::fromLatin1(p.name), {}, {},
                       QString::fromLatin1(kDemoPassword), false});
  // With the indices of kDemoPeople, alice gets the archive and carol lives on EXCH02, while bob
  // falls back to EXCH01 in Complete.
  d.users[0].archive = true;
  d.users[2].server = QStringLiteral("EXCH02");
  d.profiles = {{QStringLiteral("Alice Archer"), QStringLiteral("alice"), 4},
                {QStringLiteral("Bob Baker (cached)"), QStringLiteral("bob"), 4100}};
  d.Complete();
  return d;
}

OrganisationDescription OrganisationDescription::Generated(int users) {
  OrganisationDescription d;
  d.domain = QStringLiteral("bench.kelvara.test");
  d.organisation = QStringLiteral("Kelvara Bench");
  d.servers = {QStringLiteral("BENCH01"), QStringLiteral("BENCH02")};
  d.readAccount = false;
  d.users.reserve(static_cast<size_t>(users));
  // Numbers are padded to five digits: i = 7 gives user00007 and "Bench User 00007". Odd i goes to
  // BENCH02 and even i to BENCH01, and every tenth user gets an archive. No user has a password.
  for (int i = 1; i <= users; ++i) {
    QString number = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
    d.users.push_back({QStringLiteral("user") + number, QStringLiteral("Bench User ") + number, {},
                       d.servers[i % 2], {}, i % 10 == 0});
  }
  d.Complete();
  return d;
}

// Each dot-separated label becomes one dc component after passing through directory::RelativeName.
// For example, demo.kelvara.test gives dc=demo,dc=kelvara,dc=test.
QString OrganisationDescription::BaseDn() const {
  QStringList parts;
  for (const QString& label : domain.split(QLatin1Char('.'))) parts.append(directory::RelativeName(QStringLiteral("dc"), label));
  return parts.join(QLatin1Char(','));
}

QString OrganisationDescription::LegacyDn(const QString& account) const {
  // The arguments are inserted as they are: organisation "Kelvara Demo" with account alice gives
  // /o=Kelvara Demo/ou=First Administrative Group/cn=Recipients/cn=alice.
  return QStringLiteral("/o=%1/ou=First Administrative Group/cn=Recipients/cn=%2").arg(organisation, account);
}

QString OrganisationDescription::ServerLegacyDn(const QString& server) const {
  return QStringLiteral("/o=%1/ou=First Administrative Group/cn=Configuration/cn=Servers/cn=%2").arg(organisation, server);
}

void OrganisationDescription::Complete() {
  // An empty label, as in a..test or a domain ending in a dot, is refused because it would give an
  // empty dc component.
  if (domain.isEmpty() || domain.split(QLatin1Char('.')).contains(QString())) Bad(QStringLiteral("the domain is missing or malformed"));
  if (organisation.isEmpty()) organisation = domain;
  if (servers.isEmpty()) Bad(QStringLiteral("an organisation needs at least one server"));
  QSet<QString> accounts;
  for (UserDescription& user : users) {
    if (user.account.isEmpty()) Bad(QStringLiteral("a user has no account name"));
    // Accounts are compared without regard to case, so "u" and "U" clash. The same set serves the
    // profile check below.
    if (accounts.contains(user.account.toLower())) Bad(QStringLiteral("the account \"%1\" is there twice").arg(user.account));
    accounts.insert(user.account.toLower());
    if (user.displayName.isEmpty()) user.displayName = user.account;
    if (user.mail.isEmpty()) user.mail = user.account + QLatin1Char('@') + domain;
    // Defaults are filled before the server check, so a user with no server always passes it.
    if (user.server.isEmpty()) user.server = servers.front();
    if (!servers.contains(user.server)) Bad(QStringLiteral("the user \"%1\" has the unknown server \"%2\"").arg(user.account, user.server));
  }
  // A profile's account must match some user's account regardless of case, and a name made only of
  // spaces is refused.
  for (const ProfileDescription& profile : profiles)
    if (profile.name.trimmed().isEmpty() || !accounts.contains(profile.account.toLower()))
      Bad(QStringLiteral("the profile \"%1\" needs a name and the account of a user").arg(profile.name));
  if (sizeLimit < 1) Bad(QStringLiteral("the size limit must be at least 1"));
}

}  // namespace organisation

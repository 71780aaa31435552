// The Exchange reading of the fixture organisation's directory: servers and users exactly, users
// by server, and users found by what a person types, hostile text included.
#include <gtest/gtest.h>

#include "platform/directory/directory_error.h"
#include "platform/directory/exchange_directory.h"
#include "platform/exchange/organisation_file.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"

namespace directory {
namespace {

using organisation::testing::FixtureOrganisation;

// Every test gets the shared fixture, a connection with page size 2 bound as the read account in
// SetUp, and a reader on the fixture's base DN. Members are initialised in declaration order, so
// fixture_ must stay above connection_, and connection_ above directory_.
class ExchangeDirectoryTest : public ::testing::Test {
 protected:
  // The directory lists its users to the read account, not to anyone.
  void SetUp() override {
    const exchange::OrganisationFile file = fixture_.File();
    connection_.Bind(file.readAccount, file.ReadPassword());
  }
  // Keeps the users' order, so comparisons check order as well as content.
  static QStringList Accounts(const std::vector<MailUser>& users) {
    QStringList accounts;
    for (const MailUser& user : users) accounts.append(user.accountName);
    return accounts;
  }
  FixtureOrganisation& fixture_ = FixtureOrganisation::Shared();
  // Pages smaller than the directory's limit for searches that do not page.
  DirectoryConnection connection_{fixture_.paths().uri, {5000, 5000, 2}};
  ExchangeDirectory directory_{connection_, fixture_.description().BaseDn()};
};

TEST_F(ExchangeDirectoryTest, ListsTheServers) {
  QStringList names;
  for (const ExchangeServer& server : directory_.Servers()) names.append(server.name);
  EXPECT_EQ(names, (QStringList{"EXCH01", "EXCH02"}));
  // Server names match without regard to case, but a star is no wildcard and finds nothing.
  EXPECT_EQ(directory_.FindServer(QStringLiteral("exch02"))->name, QStringLiteral("EXCH02"));
  EXPECT_FALSE(directory_.FindServer(QStringLiteral("EXCH*")));
}

TEST_F(ExchangeDirectoryTest, ListsEveryMailUserWithTheirAttributes) {
  std::vector<MailUser> users = directory_.Users();
  EXPECT_EQ(Accounts(users), (QStringList{"alice", "bob", "carol", "star*", "starling", "zoe"}));
  const MailUser& alice = users[0];
  EXPECT_EQ(alice.displayName, QStringLiteral("Alice Archer"));
  EXPECT_EQ(alice.mail, QStringLiteral("alice@fixture.kelvara.test"));
  EXPECT_EQ(alice.userPrincipalName, QStringLiteral("alice@fixture.kelvara.test"));
  EXPECT_EQ(alice.legacyExchangeDn, QStringLiteral("/o=Kelvara Fixture/ou=First Administrative Group/cn=Recipients/cn=alice"));
  EXPECT_EQ(alice.homeServer(), QStringLiteral("EXCH01"));
  EXPECT_EQ(alice.archiveName, QStringLiteral("Archive Mailbox - Alice Archer"));
  // The second user has no archive, and the sixth has a display name outside ASCII, read back
  // unchanged.
  EXPECT_FALSE(users[1].hasArchive());
  EXPECT_EQ(users[5].displayName, QStringLiteral("Zoë Ølund"));
}

struct ServerCase {
  const char* server;
  QStringList accounts;
};

// Combines the bound fixture with a parameter, so each case gets its own bound connection.
class UsersOfServerTest : public ExchangeDirectoryTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(UsersOfServerTest, ListsTheUsersWhoseHomeItIs) {
  EXPECT_EQ(Accounts(directory_.UsersOfServer(QString::fromUtf8(GetParam().server))), GetParam().accounts);
}

// A server's name in any case finds its users. A star, a partial name or an empty name finds none,
// never everyone.
INSTANTIATE_TEST_SUITE_P(Servers, UsersOfServerTest,
                         ::testing::Values(ServerCase{"EXCH01", {"alice", "bob", "zoe"}},
                                           ServerCase{"exch02", {"carol", "star*", "starling"}},
                                           ServerCase{"EXCH0*", {}}, ServerCase{"*", {}}, ServerCase{"CH01", {}},
                                           ServerCase{"", {}}));

struct FindCase {
  const char* name;
  QString typed;
  const char* account;  // empty: nobody
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindUserTest : public ExchangeDirectoryTest, public ::testing::WithParamInterface<FindCase> {};

// An empty account in the case means FindUser must find nobody.
TEST_P(FindUserTest, MatchesExactlyWhatWasTyped) {
  std::optional<MailUser> user = directory_.FindUser(GetParam().typed);
  EXPECT_EQ(user ? user->accountName : QString(), QString::fromUtf8(GetParam().account));
}

// Surrounding spaces and case are ignored in mail and principal names, and a mail that differs
// from the principal name still finds its user. Display names, wildcards, filter fragments,
// backslash escapes, NUL and blank input find no one. A star inside a real account name matches
// only literally.
INSTANTIATE_TEST_SUITE_P(
    Typed, FindUserTest,
    ::testing::Values(FindCase{"AccountName", QStringLiteral("bob"), "bob"},
                      FindCase{"MailInOtherCase", QStringLiteral(" ALICE@Fixture.Kelvara.Test "), "alice"},
                      FindCase{"PrincipalName", QStringLiteral("star*@fixture.kelvara.test"), "star*"},
                      FindCase{"MailDifferentFromPrincipalName", QStringLiteral("star@fixture.kelvara.test"), "star*"},
                      FindCase{"StarInTheName", QStringLiteral("star*"), "star*"},
                      FindCase{"DisplayNameIsNoLogonName", QStringLiteral("Alice Archer"), ""},
                      FindCase{"Star", QStringLiteral("*"), ""},
                      FindCase{"Prefix", QStringLiteral("al*"), ""},
                      FindCase{"Infix", QStringLiteral("a*e"), ""},
                      FindCase{"FilterInjection", QStringLiteral("nobody)(uid=alice"), ""},
                      FindCase{"OrInjection", QStringLiteral("*)(|(uid=*"), ""},
                      FindCase{"Parentheses", QStringLiteral("(alice)"), ""},
                      FindCase{"Backslash", QStringLiteral("\\61lice"), ""},
                      FindCase{"Nul", QStringLiteral("alice") + QChar(0), ""},
                      FindCase{"NulThenStar", QStringLiteral("al") + QChar(0) + QStringLiteral("*"), ""},
                      FindCase{"Empty", QStringLiteral("  "), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The legacy DN matches without regard to case in any component, but a star in it is taken
// literally.
TEST_F(ExchangeDirectoryTest, FindsAUserByLegacyDnOnly) {
  EXPECT_EQ(directory_.FindUserByLegacyDn(QStringLiteral("/O=KELVARA FIXTURE/OU=First Administrative Group/cn=Recipients/cn=BOB"))->accountName,
            QStringLiteral("bob"));
  EXPECT_FALSE(directory_.FindUserByLegacyDn(QStringLiteral("/o=Kelvara Fixture/*")));
}

}  // namespace
}  // namespace directory

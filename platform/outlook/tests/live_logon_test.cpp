// The live logons on the fixture organisation: each way they succeed and each way they fail,
// with the texts the callers show; what a session is logged on to afterwards; the password
// kept out of texts and the call log.
#include <QUrl>

#include "platform/exchange/organisation_file.h"
#include "platform/exchange/profiles_file.h"
#include "platform/outlook/testing.h"
#include "platform/outlook/tests/live_test_support.h"

namespace outlook::testing {
namespace {

enum class Logon { Mailbox, Hosted, Profile };

struct LogonCase {
  const char* name;
  Logon logon;
  const char* first;  // user, mailbox address or profile name
  const char* second;  // server or user name
  const char* password;
  const char* failure;  // text the failure holds; none for a logon that succeeds
  const char* store;    // the default store's display name
  const char* server;
};
void PrintTo(const LogonCase& c, std::ostream* os) { *os << c.name; }

void LogonBy(DispatchDriver& session, const LogonCase& c) {
  switch (c.logon) {
    case Logon::Mailbox: LiveTest::LogonMailbox(session, c.first, c.second); break;
    case Logon::Hosted: LiveTest::LogonHosted(session, c.first, c.second, c.password); break;
    case Logon::Profile: LiveTest::LogonProfile(session, QString::fromUtf8(c.first)); break;
  }
}

class LogonTest : public LiveTest, public ::testing::WithParamInterface<LogonCase> {};

TEST_P(LogonTest, SucceedsOrSaysWhy) {
  const LogonCase& c = GetParam();
  DispatchDriver session = NewSession();
  const QString failure = FailureOf([&] { LogonBy(session, c); });
  if (c.failure) {
    EXPECT_TRUE(failure.contains(QString::fromUtf8(c.failure))) << failure.toStdString();
    EXPECT_FALSE(Get(session, member::session::kLoggedOn).ToBool());
    // Callers that go on regardless are told the reason again.
    EXPECT_EQ(FailureOf([&] { Stores(session); }), "The session is not logged on. " + failure);
    return;
  }
  ASSERT_EQ(failure, "no failure");
  EXPECT_TRUE(Get(session, member::session::kLoggedOn).ToBool());
  EXPECT_EQ(Get(DefaultStore(session), member::store::kDisplayName).ToString(), QString::fromUtf8(c.store));
  EXPECT_EQ(Get(session, member::session::kExchangeServerName).ToString(), QString::fromUtf8(c.server));
  EXPECT_EQ(FailureOf([&] { LogonMailbox(session, "bob", "EXCH01"); }), "The session is already logged on.");
  Call(session, member::session::kLogoff);
  EXPECT_FALSE(Get(session, member::session::kLoggedOn).ToBool());
}

INSTANTIATE_TEST_SUITE_P(
    Logons, LogonTest,
    ::testing::Values(
        LogonCase{"MailboxByAccount", Logon::Mailbox, "alice", "EXCH01", "", nullptr, "Mailbox - Alice Archer", "EXCH01"},
        LogonCase{"MailboxByAddressServerInOtherCase", Logon::Mailbox, "CAROL@fixture.kelvara.test", " exch02 ", "",
                  nullptr, "Mailbox - Carol Chen", "EXCH02"},
        LogonCase{"MailboxUnknownServer", Logon::Mailbox, "alice", "EXCH09", "",
                  "There is no Exchange server \"EXCH09\" in the organisation.", nullptr, nullptr},
        LogonCase{"MailboxUnknownUser", Logon::Mailbox, "nobody", "EXCH01", "",
                  "There is no mailbox \"nobody\" in the organisation.", nullptr, nullptr},
        LogonCase{"MailboxOnOtherServer", Logon::Mailbox, "alice", "EXCH02", "",
                  "The mailbox \"Alice Archer\" is not on the server \"EXCH02\" but on \"EXCH01\".", nullptr, nullptr},
        LogonCase{"MailboxStarMatchesNoOne", Logon::Mailbox, "*", "EXCH01", "", "There is no mailbox \"*\"", nullptr, nullptr},
        LogonCase{"MailboxWithoutUser", Logon::Mailbox, " ", "EXCH01", "", "No mailbox user was given.", nullptr, nullptr},
        LogonCase{"Hosted", Logon::Hosted, "alice@fixture.kelvara.test", "alice@fixture.kelvara.test", "alice-secret",
                  nullptr, "Mailbox - Alice Archer", "EXCH01"},
        LogonCase{"HostedWrongPassword", Logon::Hosted, "alice@fixture.kelvara.test", "alice@fixture.kelvara.test",
                  "Alice-secret", "The directory refused the user name or password", nullptr, nullptr},
        LogonCase{"HostedUnknownUser", Logon::Hosted, "nobody@fixture.kelvara.test", "nobody@fixture.kelvara.test", "x",
                  "There is no mailbox user \"nobody@fixture.kelvara.test\" in the directory", nullptr, nullptr},
        LogonCase{"HostedEmptyPassword", Logon::Hosted, "bob", "bob", "", "A user name and a password are needed", nullptr,
                  nullptr},
        LogonCase{"HostedSomeoneElsesMailbox", Logon::Hosted, "bob", "alice", "alice-secret",
                  "Alice Archer can log on only to their own mailbox, not to \"bob\".", nullptr, nullptr},
        LogonCase{"Profile", Logon::Profile, "Alice Online", "", "", nullptr, "Mailbox - Alice Archer", "EXCH01"},
        LogonCase{"ProfileNameInOtherCase", Logon::Profile, " bob cached ", "", "", nullptr, "Mailbox - Bob Baker", "EXCH01"},
        LogonCase{"NoNameIsTheDefaultProfile", Logon::Profile, "", "", "", nullptr, "Mailbox - Alice Archer", "EXCH01"},
        LogonCase{"UnknownProfile", Logon::Profile, "Nobody's", "", "", "There is no Outlook profile \"Nobody's\".", nullptr,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory that is down fails every logon at once with a text that says so and names the
// socket as the path it is: the organisation file (and a profile naming it) points, as the
// organisation tool writes it, at a socket where nothing listens.
TEST_F(LiveTest, DirectoryDownFailsEveryLogonWithItsText) {
  exchange::OrganisationFile down = FixtureOrganisation::Shared().File();
  down.directoryUri = QStringLiteral("ldapi://") + QString::fromLatin1(QUrl::toPercentEncoding(File("no-slapd")));
  const QString cannotBeReached = QStringLiteral("The directory at ldapi://%1 cannot be reached").arg(File("no-slapd"));
  const QString downFile = File("down.conf");
  down.Save(downFile);
  const QString profiles = File("profiles.json");
  exchange::ProfileService service;
  service.organisationFile = downFile;
  service.server = QStringLiteral("EXCH01");
  service.mailbox = QStringLiteral("alice@fixture.kelvara.test");
  exchange::ProfilesFile(profiles).Add({QStringLiteral("Down"), {service}});
  ScopedVariable config("KELVARA_EXCHANGE_CONFIG", downFile);
  ScopedVariable profileFile("KELVARA_OUTLOOK_PROFILES", profiles);

  const std::function<void(DispatchDriver&)> logons[] = {
      [](DispatchDriver& s) { LogonMailbox(s, "alice", "EXCH01"); },
      [](DispatchDriver& s) { LogonHosted(s, "alice", "alice", "alice-secret"); },
      [](DispatchDriver& s) { LogonProfile(s, QStringLiteral("Down")); }};
  for (const auto& logon : logons) {
    DispatchDriver session = NewSession();
    const QString failure = FailureOf([&] { logon(session); });
    EXPECT_TRUE(failure.contains(cannotBeReached)) << failure.toStdString();
    EXPECT_FALSE(failure.contains("alice-secret"));
  }
}

TEST_F(LiveTest, HostedPasswordNeverShowsInTheCallLog) {
  SetCallLogEnabled(true);
  ClearCallLog();
  DispatchDriver session = NewSession();
  LogonHosted(session, "bob", "bob", "bob-secret");
  SetCallLogEnabled(false);
  bool sawLogon = false;
  for (const CallRecord& record : CallLog()) {
    EXPECT_FALSE(record.arguments.join(u'|').contains("bob-secret"));
    if (record.member == member::session::kLogonHostedMailbox) {
      sawLogon = true;
      EXPECT_EQ(record.arguments, (QStringList{"bob", "bob", "********"}));
    }
  }
  EXPECT_TRUE(sawLogon);
  ClearCallLog();
}

// One mailbox store is open in one session at a time; the second logon says who holds it, and
// gets it once the first logged off.
TEST_F(LiveTest, AMailboxOpenInOneSessionKeepsTheNextLogonOut) {
  DispatchDriver first = NewSession();
  LogonMailbox(first, "bob", "EXCH01");
  DispatchDriver second = NewSession();
  const QString failure = FailureOf([&] { LogonMailbox(second, "bob", "EXCH01"); });
  EXPECT_TRUE(failure.contains("is open in another session")) << failure.toStdString();
  Call(first, member::session::kLogoff);
  DispatchDriver third = NewSession();
  EXPECT_EQ(FailureOf([&] { LogonMailbox(third, "bob", "EXCH01"); }), "no failure");
}

// The options the live callers put before and after a logon are taken.
TEST_F(LiveTest, SessionOptionsAreTakenAroundALiveLogon) {
  DispatchDriver session = NewSession();
  Put(session, member::session::kParentWindow, {I(0)});
  LogonMailbox(session, "zoe", "EXCH01");
  for (const com::DispId id : {member::session::kAfterLogonOptionA, member::session::kAfterLogonOptionB})
    Put(session, id, {Variant::Bool(false)});
  Put(session, member::session::kParentWindow, {I(0)});
  EXPECT_EQ(Get(session, member::session::kExchangeServerName).ToString(), "EXCH01");
}

}  // namespace
}  // namespace outlook::testing

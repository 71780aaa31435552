// The session's profile members on a fixture organisation: the profile list with its default, kept
// in the profiles file across processes; a damaged file reported and left alone; and configuring a
// new profile, which asks for its server and mailbox through the dialog service and checks them
// against the directory, as the profile pages create and configure a profile.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "platform/com/exceptions.h"
#include "platform/exchange/testing/scoped_profiles_file.h"
#include "platform/members/profile_manager.h"
#include "platform/outlook/tests/outlook_test_support.h"
#include "platform/profman/register.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"

namespace outlook::testing {
namespace {

using exchange::Profile;
using exchange::Profiles;
using exchange::ProfileService;
using organisation::testing::FixtureOrganisation;

// The window id given to the session as its parent and to Configure; every dialog request in the
// configure tests must carry it back as its owner window.
constexpr int32_t kParentWindow = 0x51A7;

// Each test gets its own copy of the fixture's profiles file in profiles_, so the adds, deletes
// and damage of one test start from the fixture's two profiles and do not reach the next test.
class ProfileMembersTest : public OutlookTest {
 protected:
  // Runs once per suite: registers the profile manager so Manager() can create it by its ProgId,
  // and builds the shared organisation before any test reads its paths.
  static void SetUpTestSuite() {
    OutlookTest::SetUpTestSuite();
    profman::Register();
    FixtureOrganisation::Shared();
  }

  // The fixture's profiles ("Alice Online", the default, and "Bob Cached") in a file of the test's own.
  static Profiles FixtureProfiles() { return exchange::ProfilesFile(FixtureOrganisation::Shared().paths().profilesFile).Read(); }

  // A failed creation is recorded as a test failure, but the driver is still returned, so the
  // calls made on it afterwards fail too.
  static DispatchDriver Manager() {
    DispatchDriver manager;
    EXPECT_TRUE(manager.CreateDispatch(QString::fromUtf8(profman::kProgId)));
    return manager;
  }

  // The names and the default as the profile pages read them; empty names are left out.
  static std::pair<QStringList, QString> ProfileNames() {
    // Each reading opens a new session, so a check made after profile-manager changes does not
    // read through an earlier session.
    DispatchDriver session = NewSession();
    DispatchDriver profiles = Obj(Get(session, member::session::kProfiles));
    QStringList names;
    const int32_t count = Get(profiles, member::profiles::kCount).ToI4();
    // Positions are 1-based and run to Count: with two profiles the names are read at 1 and 2,
    // which is why the list test expects positions 0 and Count+1 to raise.
    for (int32_t i = 1; i <= count; ++i) {
      const QString name = Call(profiles, member::profiles::kName, {I(i)}).ToString();
      if (!name.isEmpty()) names << name;
    }
    // The default comes back empty when there is none, as after the default profile itself is
    // deleted in the list test.
    return {names, Get(profiles, member::profiles::kDefaultProfileName).ToString()};
  }

  // The session of a profile's configuring logon, as the profile pages make it; the logon's own
  // failure does not stop them.
  static DispatchDriver ConfiguringSession(const char* profile) {
    // The parent window and the before-logon option are set before LogonProfile, so dialogs raised
    // later in configuring are owned by that window.
    DispatchDriver session = NewSession();
    Put(session, member::session::kParentWindow, {I(kParentWindow)});
    Put(session, member::session::kBeforeLogonOption, {Variant::Bool(true)});
    // Any com::Exception from the logon is swallowed and the session is returned anyway, so tests
    // can still read its ProfileConfiguration.
    try {
      Call(session, member::session::kLogonProfile, {S(profile), S(""), I(1), I(1), I(kParentWindow), I(1)});
    } catch (const com::Exception&) {
    }
    return session;
  }

  // Returns empty text when the call does not raise, so a test that expects a message fails its
  // contains() check; exceptions other than DispatchException pass through and fail the test.
  static QString RaisedBy(const std::function<void()>& call) {
    try {
      call();
      return {};
    } catch (const com::DispatchException& e) {
      return e.ErrorMessage();
    }
  }

  exchange::testing::ScopedProfilesFile profiles_{FixtureProfiles()};
};

TEST_F(ProfileMembersTest, ListsWhatTheProfileManagerAddsAndDeletesBeforeAnyLogon) {
  EXPECT_EQ(ProfileNames(), std::pair(QStringList{"Alice Online", "Bob Cached"}, QString("Alice Online")));
  DispatchDriver manager = Manager();
  // After this add the list is Alice Online, Bob Cached, Carol, so deleting position 2 removes Bob
  // Cached.
  Call(manager, profman::member::profiles::kAdd, {S("Carol"), Variant::Bool(false), Variant::Bool(false), I(0)});
  Call(manager, profman::member::profiles::kDelete, {I(2)});
  EXPECT_EQ(ProfileNames(), std::pair(QStringList{"Alice Online", "Carol"}, QString("Alice Online")));
  // Deleting position 1 removes Alice Online, the default, and the list is then left with no
  // default at all.
  Call(manager, profman::member::profiles::kDelete, {I(1)});
  EXPECT_EQ(ProfileNames(), std::pair(QStringList{"Carol"}, QString()));

  DispatchDriver profiles = Obj(Get(NewSession(), member::session::kProfiles));
  // With only Carol left, 0 and 2 both fall outside 1..1, and the message names the position it
  // was given.
  for (int32_t position : {0, 2})
    EXPECT_TRUE(RaisedBy([&] { Call(profiles, member::profiles::kName, {I(position)}); })
                    .contains(QStringLiteral("no Outlook profile at position %1").arg(position)));
}

// Each process below starts afresh: what one added is known to the next only through the file.
TEST_F(ProfileMembersTest, TheDefaultProfileOutlivesTheProcessesThatMadeIt) {
  // Starts from a file with no profiles, so the final list holds only what the two runs left.
  exchange::testing::ScopedProfilesFile empty;
  // The first run adds First and Second; the second run adds Third and deletes position 2, Second,
  // leaving First and Third, with First still the default.
  const std::vector<std::function<void(DispatchDriver&)>> runs = {
      [](DispatchDriver& m) {
        for (const char* name : {"First", "Second"}) Call(m, profman::member::profiles::kAdd, {S(name), I(0), I(0), I(0)});
      },
      [](DispatchDriver& m) {
        Call(m, profman::member::profiles::kAdd, {S("Third"), I(0), I(0), I(0)});
        Call(m, profman::member::profiles::kDelete, {I(2)});
      },
  };
  for (const auto& run : runs) {
    pid_t child = ::fork();
    if (child == 0) {
      // The child exits with 1 on any exception, so the parent sees only whether the whole run
      // succeeded.
      int code = 1;
      try {
        DispatchDriver manager = Manager();
        run(manager);
        code = 0;
      } catch (...) {
      }
      ::_exit(code);  // never back into the test program
    }
    // The parent waits for each child before forking the next, so the runs change the file
    // strictly in order; a failed child stops the test there.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a profile change failed in its process";
  }
  EXPECT_EQ(ProfileNames(), std::pair(QStringList{"First", "Third"}, QString("First")));
}

TEST_F(ProfileMembersTest, ADamagedFileIsReportedAndLeftAlone) {
  // The configuration object is taken while the file is still whole; each case below then reaches
  // the damaged file on its own.
  DispatchDriver session = ConfiguringSession("Alice Online");
  DispatchDriver configuration = Obj(Get(session, member::session::kProfileConfiguration));
  ASSERT_FALSE(configuration.IsEmpty());
  // A JSON text cut off after the list opens.
  const QByteArray damaged = "{\"defaultProfile\": \"Alice Online\", \"profiles\": [";
  profiles_.WriteBytes(damaged);
  // With an answer queued, a configure that asked and then saved would overwrite the damaged
  // bytes, which the final byte comparison rules out.
  dialogs_.AnswerExchangeSettings(ui::ExchangeSettings{"EXCH01", "alice"});
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"profile list", [&] { Get(session, member::session::kProfiles); }},
      {"configured", [&] { Get(configuration, member::profile_configuration::kConfigured); }},
      {"configure", [&] { Call(configuration, member::profile_configuration::kConfigure, {I(kParentWindow)}); }},
  };
  // Each of the three members must raise a message that names the file's path and contains
  // "damaged".
  for (const Case& c : cases) {
    const QString text = RaisedBy(c.call);
    EXPECT_TRUE(text.contains(profiles_.path()) && text.contains(QStringLiteral("damaged"))) << c.what << ": " << text.toStdString();
  }
  EXPECT_EQ(profiles_.Bytes(), damaged);
}

// Answers are used in the order given; std::nullopt cancels the question, and, as CancelledAtOnce
// shows, an empty queue counts as a cancel.
struct ConfigureCase {
  const char* name;
  std::vector<std::optional<ui::ExchangeSettings>> answers;
  // The problem each question showed: "" for none, else a part of its text.
  std::vector<const char*> problems;
  // Whose mailbox (the mail address before its domain) the profile holds after; none when it
  // stayed unconfigured.
  const char* savedAccount;
  // The server the saved service must hold, in upper case even when the answer was " exch02 ".
  const char* savedServer;
};
// Lets gtest print a case by its name alone.
void PrintTo(const ConfigureCase& c, std::ostream* os) { *os << c.name; }

class ConfigureTest : public ProfileMembersTest, public ::testing::WithParamInterface<ConfigureCase> {};

// The profile pages' sequence: the profile added through the profile manager, the configuring
// logon, then session 19 and, while its member 3 reads 0, its member 0x60020008.
TEST_P(ConfigureTest, AsksThroughTheDialogServiceUntilTheDirectoryKnowsTheMailbox) {
  const ConfigureCase& c = GetParam();
  // The profile is added through a fresh manager before the configuring logon, so the logon finds
  // it by name.
  Call(Manager(), profman::member::profiles::kAdd, {S("New Profile"), Variant::Bool(false), Variant::Bool(false), I(0)});
  for (const auto& answer : c.answers) dialogs_.AnswerExchangeSettings(answer);
  DispatchDriver session = ConfiguringSession("New Profile");
  DispatchDriver configuration = Obj(Get(session, member::session::kProfileConfiguration));
  ASSERT_FALSE(configuration.IsEmpty());
  // A newly added profile starts unconfigured.
  ASSERT_EQ(Get(configuration, member::profile_configuration::kConfigured).ToI4(), 0);
  // Kept so that a cancelled configuration can be shown to leave the file's bytes untouched.
  const QByteArray before = profiles_.Bytes();

  const QString raised = RaisedBy([&] { Call(configuration, member::profile_configuration::kConfigure, {I(kParentWindow)}); });

  const auto requests = dialogs_.exchangeSettingsRequests();
  // One request per entry of problems: the first question shows no problem, each later one the
  // reason the previous answer was refused; in WrongServerThenRight, EXCH02/bob is refused and the
  // second question shows "is not on the server \"EXCH02\"".
  ASSERT_EQ(requests.size(), static_cast<qsizetype>(c.problems.size()));
  for (qsizetype i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].ownerWindowId, static_cast<quint64>(kParentWindow));
    EXPECT_TRUE(requests[i].text.contains(QStringLiteral("\"New Profile\""))) << requests[i].text.toStdString();
    const QString expected = QString::fromUtf8(c.problems[static_cast<size_t>(i)]);
    if (expected.isEmpty()) EXPECT_TRUE(requests[i].problem.isEmpty()) << requests[i].problem.toStdString();
    else EXPECT_TRUE(requests[i].problem.contains(expected)) << requests[i].problem.toStdString();
  }
  // A null savedAccount marks a case that ends in a cancel: Configure raises, the file keeps its
  // bytes and the profile stays unconfigured.
  if (!c.savedAccount) {
    EXPECT_TRUE(raised.contains(QStringLiteral("\"New Profile\" was not configured"))) << raised.toStdString();
    EXPECT_EQ(profiles_.Bytes(), before) << "a cancelled configuration wrote the file";
    EXPECT_EQ(Get(configuration, member::profile_configuration::kConfigured).ToI4(), 0);
    return;
  }
  EXPECT_TRUE(raised.isEmpty()) << raised.toStdString();
  EXPECT_EQ(Get(configuration, member::profile_configuration::kConfigured).ToI4(), 1);
  const Profiles saved = profiles_.file().Read();
  // Looking the profile up in lower case finds "New Profile".
  const Profile* profile = saved.Find(QStringLiteral("new profile"));
  ASSERT_TRUE(profile);
  ASSERT_EQ(profile->services.size(), 1u);
  const ProfileService& service = profile->services[0];
  EXPECT_EQ(service.kind, ProfileService::Kind::Exchange);
  EXPECT_EQ(service.organisationFile, FixtureOrganisation::Shared().paths().organisationFile);
  EXPECT_EQ(service.server, QString::fromUtf8(c.savedServer));
  // The mailbox is saved as the full address, whether the answer gave only the account or the full
  // address.
  EXPECT_EQ(service.mailbox, QStringLiteral("%1@fixture.kelvara.test").arg(QString::fromUtf8(c.savedAccount)));
  EXPECT_TRUE(service.IsOnline());
  EXPECT_EQ(saved.defaultProfile, QStringLiteral("Alice Online")) << "configuring changed the default";
}

// Each case's name becomes its test name through the last argument.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfigureTest,
    ::testing::Values(
        ConfigureCase{"FirstAnswerHolds", {ui::ExchangeSettings{"EXCH01", "alice"}}, {""}, "alice", "EXCH01"},
        ConfigureCase{"AddressAndServerInOtherCase",
                      {ui::ExchangeSettings{" exch02 ", "carol@fixture.kelvara.test"}}, {""}, "carol", "EXCH02"},
        ConfigureCase{"WrongServerThenRight",
                      {ui::ExchangeSettings{"EXCH02", "bob"}, ui::ExchangeSettings{"EXCH01", "bob"}},
                      {"", "is not on the server \"EXCH02\""}, "bob", "EXCH01"},
        ConfigureCase{"FilterSyntaxMatchesOnlyItself",
                      {ui::ExchangeSettings{"EXCH02", "sta*"}, ui::ExchangeSettings{"EXCH02", "star*"}},
                      {"", "no mailbox \"sta*\""}, "star", "EXCH02"},
        ConfigureCase{"UnknownServerThenCancelled", {ui::ExchangeSettings{"EXCH09", "alice"}},
                      {"", "no Exchange server \"EXCH09\""}, nullptr, nullptr},
        ConfigureCase{"BlankThenCancelled", {ui::ExchangeSettings{"", " "}, std::nullopt},
                      {"", "Type both"}, nullptr, nullptr},
        ConfigureCase{"CancelledAtOnce", {}, {""}, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A profile that has its settings shows them and keeps its way of connecting and its other
// services when they change.
TEST_F(ProfileMembersTest, ReconfiguringProposesTheSettingsAndKeepsTheRest) {
  // Adds a PST service to Bob Cached, the second profile, so the test can show that it survives
  // reconfiguring.
  profiles_.file().Change([](Profiles& all) {
    ProfileService folders;
    folders.kind = ProfileService::Kind::Pst;
    folders.pstPath = QStringLiteral("/home/bob/archive.pst");
    all.profiles[1].services.push_back(folders);
  });
  dialogs_.AnswerExchangeSettings(ui::ExchangeSettings{"EXCH02", "carol"});
  // The profile name is given with spaces around it and in lower case, and still finds Bob Cached.
  DispatchDriver configuration = Obj(Get(ConfiguringSession(" bob cached "), member::session::kProfileConfiguration));
  EXPECT_EQ(Get(configuration, member::profile_configuration::kConfigured).ToI4(), 1);
  Call(configuration, member::profile_configuration::kConfigure, {I(kParentWindow)});

  ASSERT_EQ(dialogs_.exchangeSettingsRequests().size(), 1);
  // The dialog proposes the profile's current server and full mailbox address.
  EXPECT_EQ(dialogs_.exchangeSettingsRequests()[0].proposed.server, QStringLiteral("EXCH01"));
  EXPECT_EQ(dialogs_.exchangeSettingsRequests()[0].proposed.mailbox, QStringLiteral("bob@fixture.kelvara.test"));
  const Profile bob = profiles_.file().Read().profiles[1];
  ASSERT_EQ(bob.services.size(), 2u);
  EXPECT_EQ(bob.services[0].mailbox, QStringLiteral("carol@fixture.kelvara.test"));
  // The mailbox changes, but the cached way of connecting and the PST service stay as they were.
  EXPECT_EQ(bob.services[0].providerState, ProfileService::kCached);
  EXPECT_EQ(bob.services[1].pstPath, QStringLiteral("/home/bob/archive.pst"));
}

TEST_F(ProfileMembersTest, ConfigurationNeedsTheProfileOfAProfileLogon) {
  // A session with no profile logon has no configuration object.
  EXPECT_TRUE(Get(NewSession(), member::session::kProfileConfiguration).IsNoObject()) << "no profile logon, no object";
  DispatchDriver configuration = Obj(Get(ConfiguringSession("Bob Cached"), member::session::kProfileConfiguration));
  // Bob Cached is deleted after its configuration object was taken; the object then raises naming
  // the profile, and no dialog is asked.
  Call(Manager(), profman::member::profiles::kDelete, {I(2)});
  EXPECT_TRUE(RaisedBy([&] { Get(configuration, member::profile_configuration::kConfigured); })
                  .contains(QStringLiteral("no Outlook profile named \"Bob Cached\"")));
  EXPECT_TRUE(dialogs_.exchangeSettingsRequests().isEmpty());
}

}  // namespace
}  // namespace outlook::testing

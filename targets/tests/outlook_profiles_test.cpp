// Outlook profiles over a copy of the fixture organisation's profiles file: online checks,
// adding, removing and listing profiles.
#include <QUuid>

#include "platform/exchange/profiles_file.h"
#include "platform/members/profile_manager.h"
#include "targets/outlook_profiles.h"
#include "targets/tests/live_test_support.h"

namespace targets::testing {
namespace {

// Each case gets a writable copy of the fixture's profiles file, and the profiles environment
// variable points at that copy only for the length of the case.
class OutlookProfilesTest : public LiveTargetTest {
 protected:
  // Each case changes a profiles file of its own.
  void SetUp() override {
    LiveTargetTest::SetUp();
    // Kept so TearDown puts back whatever the variable held before, and later cases see the
    // environment unchanged.
    previous_ = qgetenv("KELVARA_OUTLOOK_PROFILES");
    // QFile::copy fails when the destination already exists, so this assertion also stops a case
    // that finds a leftover file of that name.
    ASSERT_TRUE(QFile::copy(FixtureOrganisation::Shared().paths().profilesFile, File("profiles.json")));
    // QFile::copy carries the source's permissions over, so the copy is made writable by its owner
    // before cases add and remove profiles in it.
    QFile(File("profiles.json")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("KELVARA_OUTLOOK_PROFILES", File("profiles.json").toLocal8Bit());
  }
  void TearDown() override {
    qputenv("KELVARA_OUTLOOK_PROFILES", previous_);
    LiveTargetTest::TearDown();
  }
  // Lists through a new session each time, so the names reflect the file as it stands after the
  // last change. A failed listing is reported, but the case goes on with whatever names came back.
  QStringList Names() {
    CLiveExchangeSession session;
    QStringList names;
    QString defaultName;
    EXPECT_TRUE(session.GetProfileNames(names, defaultName, error_)) << error_.toStdString();
    return names;
  }

  // An Exchange profile for alice's mailbox with one service per provider state given.
  void AddExchangeProfile(const char* name, const std::vector<int>& providerStates) {
    // Reads the copy, appends the new profile and writes it back through the same file object. The
    // ASSERT below returns only from this helper, not from the calling case.
    exchange::ProfilesFile file(File("profiles.json"));
    const exchange::Profiles profiles = file.Read();
    const exchange::Profile* online = profiles.Find(QStringLiteral("Alice Online"));
    ASSERT_NE(online, nullptr);
    exchange::Profile profile{QString::fromUtf8(name), {}};
    for (int state : providerStates) {
      // Each service is a copy of Alice Online's first one, so it differs from an online service
      // only in its provider state.
      exchange::ProfileService service = online->services.front();
      service.providerState = state;
      profile.services.push_back(service);
    }
    file.Add(profile);
  }
  // The first service of the named profile, as the profile manager gives it.
  static DispatchDriver FirstServiceOf(const QString& name) {
    // A new profile manager object reads the file as it is now. The result is empty when the
    // object cannot be created or when no profile name matches exactly, since the comparison here
    // keeps case and blanks.
    DispatchDriver profiles;
    if (!profiles.CreateDispatch(QStringLiteral("ProfMan.Profiles"))) return {};
    namespace manager = profman::member;
    const int32_t count = Get(profiles, manager::profiles::kCount).ToI4();
    // The profile manager's collections count from 1.
    for (int32_t i = 1; i <= count; ++i) {
      DispatchDriver profile = Obj(Get(profiles, manager::profiles::kItem, {com::testing::I(i)}));
      if (Get(profile, manager::profile::kName).ToString() != name) continue;
      DispatchDriver services = Obj(Get(profile, manager::profile::kServices));
      return Obj(Get(services, manager::services::kItem, {com::testing::I(1)}));
    }
    return {};
  }

  QByteArray previous_;
};

// Names are trimmed and compared without case, and there is no prefix match ("Alice"). A profile
// with no services, or with blank text, is not online. "Offline Then Cached" shows that a later
// cached service makes the profile online even though its first service is not.
TEST_F(OutlookProfilesTest, OnlineProfilesAreThoseWhoseProviderReportsFourOr4100) {
  QString added = QStringLiteral("Not Configured");
  ASSERT_TRUE(CreateOutlookProfile(added, error_)) << error_.toStdString();
  AddExchangeProfile("Offline Zero", {0});
  AddExchangeProfile("Offline Two", {2});
  AddExchangeProfile("Offline Then Cached", {2, exchange::ProfileService::kCached});
  struct Case {
    const char* name;
    bool online;
  };
  for (const Case& c : {Case{"Alice Online", true}, Case{"  alice ONLINE\t", true}, Case{"Bob Cached", true},
                        Case{"Not Configured", false}, Case{"Alice", false}, Case{"", false}, Case{"   ", false},
                        Case{"Offline Zero", false}, Case{"Offline Two", false}, Case{"Offline Then Cached", true}})
    EXPECT_EQ(IsOnlineProfile(QString::fromUtf8(c.name)), c.online) << c.name;
}

TEST_F(OutlookProfilesTest, ProviderStateReadsFourForOnlineOrCachedAndTheValueOtherwise) {
  struct Case {
    int providerState;
    int read;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{4, 4}, Case{4100, 4}, Case{4101, 4101}}) {
    const QString name = QStringLiteral("State %1").arg(c.providerState);
    // Each state gets its own profile name, so FirstServiceOf finds the profile just added and not
    // an earlier case's.
    AddExchangeProfile(name.toUtf8().constData(), {c.providerState});
    DispatchDriver service = FirstServiceOf(name);
    ASSERT_FALSE(service.IsEmpty()) << c.providerState;
    // Traced: state 4100 reads as 4, while 0, 2 and 4101 read back unchanged.
    EXPECT_EQ(GetProviderConfigState(service), c.read) << c.providerState;
  }
  DispatchDriver none;
  // A driver holding no object reads as state 0.
  EXPECT_EQ(GetProviderConfigState(none), 0);
}

TEST_F(OutlookProfilesTest, ProfileNamesAndTheDefaultOne) {
  CLiveExchangeSession session;
  QStringList names;
  QString defaultName;
  ASSERT_TRUE(session.GetProfileNames(names, defaultName, error_)) << error_.toStdString();
  // Names come in file order. Listing them leaves the session logged off.
  EXPECT_EQ(names, (QStringList{"Alice Online", "Bob Cached"}));
  EXPECT_EQ(defaultName, "Alice Online");
  EXPECT_FALSE(session.IsLoggedOn());
}

TEST_F(OutlookProfilesTest, AddingAndRemovingProfiles) {
  // An empty name becomes a new GUID text, handed back.
  QString added;
  ASSERT_TRUE(CreateOutlookProfile(added, error_)) << error_.toStdString();
  // An empty name is filled in with braced GUID text, which is handed back through the argument.
  EXPECT_FALSE(QUuid::fromString(added).isNull()) << added.toStdString();
  EXPECT_TRUE(added.startsWith(u'{') && added.endsWith(u'}')) << added.toStdString();
  // The new profile is appended after the existing ones.
  EXPECT_EQ(Names(), (QStringList{"Alice Online", "Bob Cached", added}));

  // Removing matches without case and blanks; a missing profile is no failure and changes nothing.
  EXPECT_TRUE(RemoveProfile(QStringLiteral(" ") + added.toLower() + QStringLiteral(" ")));
  EXPECT_TRUE(DeleteProfile(QStringLiteral("No Such Profile")));
  EXPECT_EQ(Names(), (QStringList{"Alice Online", "Bob Cached"}));
  EXPECT_TRUE(DeleteProfile(QStringLiteral("bob cached")));
  EXPECT_EQ(Names(), QStringList{"Alice Online"});
}

TEST_F(OutlookProfilesTest, ANewProfileIsConfiguredThroughItsLogon) {
  // Queues the answer the Exchange settings dialog will give during configuration: server EXCH02
  // and account carol.
  dialogs_.AnswerExchangeSettings(ui::ExchangeSettings{QStringLiteral("EXCH02"), QStringLiteral("carol")});
  CLiveExchangeSession session;
  QString name = QStringLiteral("Carol New");
  EXPECT_TRUE(session.CreateAndConfigureProfile(name, error_, 0)) << error_.toStdString();
  // Configuring the profile does not leave the session logged on; the logon below is a separate
  // step that reaches carol's mailbox store.
  EXPECT_FALSE(session.IsLoggedOn());
  EXPECT_TRUE(IsOnlineProfile(name));
  session.SetTargetKind(CLiveExchangeSession::kExchangeMailbox);
  ASSERT_TRUE(session.LogonProfile(name, error_, 0)) << error_.toStdString();
  EXPECT_EQ(session.GetStoreName(), "Mailbox - Carol Chen");
}

}  // namespace
}  // namespace targets::testing

// Outlook profiles over a copy of the fixture organisation's profiles file: online checks,
// adding, removing and listing profiles.
#include <QUuid>

#include "platform/exchange/profiles_file.h"
#include "targets/outlook_profiles.h"
#include "targets/tests/live_test_support.h"

namespace targets::testing {
namespace {

class OutlookProfilesTest : public LiveTargetTest {
 protected:
  // Each case changes a profiles file of its own.
  void SetUp() override {
    LiveTargetTest::SetUp();
    previous_ = qgetenv("KELVARA_OUTLOOK_PROFILES");
    ASSERT_TRUE(QFile::copy(FixtureOrganisation::Shared().paths().profilesFile, File("profiles.json")));
    QFile(File("profiles.json")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("KELVARA_OUTLOOK_PROFILES", File("profiles.json").toLocal8Bit());
  }
  void TearDown() override {
    qputenv("KELVARA_OUTLOOK_PROFILES", previous_);
    LiveTargetTest::TearDown();
  }
  QStringList Names() {
    CLiveExchangeSession session;
    QStringList names;
    QString defaultName;
    EXPECT_TRUE(session.GetProfileNames(names, defaultName, error_)) << error_.toStdString();
    return names;
  }

  QByteArray previous_;
};

TEST_F(OutlookProfilesTest, OnlineProfilesAreThoseWhoseProviderReportsFourOr4100) {
  QString added = QStringLiteral("Not Configured");
  ASSERT_TRUE(CreateOutlookProfile(added, error_)) << error_.toStdString();
  struct Case {
    const char* name;
    bool online;
  };
  for (const Case& c : {Case{"Alice Online", true}, Case{"  alice ONLINE\t", true}, Case{"Bob Cached", true},
                        Case{"Not Configured", false}, Case{"Alice", false}, Case{"", false}, Case{"   ", false}})
    EXPECT_EQ(IsOnlineProfile(QString::fromUtf8(c.name)), c.online) << c.name;
}

TEST_F(OutlookProfilesTest, ProfileNamesAndTheDefaultOne) {
  CLiveExchangeSession session;
  QStringList names;
  QString defaultName;
  ASSERT_TRUE(session.GetProfileNames(names, defaultName, error_)) << error_.toStdString();
  EXPECT_EQ(names, (QStringList{"Alice Online", "Bob Cached"}));
  EXPECT_EQ(defaultName, "Alice Online");
  EXPECT_FALSE(session.IsLoggedOn());
}

TEST_F(OutlookProfilesTest, AddingAndRemovingProfiles) {
  // An empty name becomes a new GUID text, handed back.
  QString added;
  ASSERT_TRUE(CreateOutlookProfile(added, error_)) << error_.toStdString();
  EXPECT_FALSE(QUuid::fromString(added).isNull()) << added.toStdString();
  EXPECT_TRUE(added.startsWith(u'{') && added.endsWith(u'}')) << added.toStdString();
  EXPECT_EQ(Names(), (QStringList{"Alice Online", "Bob Cached", added}));

  // Removing matches without case and blanks; a missing profile is no failure and changes nothing.
  EXPECT_TRUE(RemoveProfile(QStringLiteral(" ") + added.toLower() + QStringLiteral(" ")));
  EXPECT_TRUE(DeleteProfile(QStringLiteral("No Such Profile")));
  EXPECT_EQ(Names(), (QStringList{"Alice Online", "Bob Cached"}));
  EXPECT_TRUE(DeleteProfile(QStringLiteral("bob cached")));
  EXPECT_EQ(Names(), QStringList{"Alice Online"});
}

TEST_F(OutlookProfilesTest, ANewProfileIsConfiguredThroughItsLogon) {
  dialogs_.AnswerExchangeSettings(ui::ExchangeSettings{QStringLiteral("EXCH02"), QStringLiteral("carol")});
  CLiveExchangeSession session;
  QString name = QStringLiteral("Carol New");
  EXPECT_TRUE(session.CreateAndConfigureProfile(name, error_, 0)) << error_.toStdString();
  EXPECT_FALSE(session.IsLoggedOn());
  EXPECT_TRUE(IsOnlineProfile(name));
  session.SetTargetKind(CLiveExchangeSession::kExchangeMailbox);
  ASSERT_TRUE(session.LogonProfile(name, error_, 0)) << error_.toStdString();
  EXPECT_EQ(session.GetStoreName(), "Mailbox - Carol Chen");
}

}  // namespace
}  // namespace targets::testing

// The Outlook profiles file: profiles kept in order with their services and the default, a
// damaged file reported and never written over, and a save killed half-way leaving the last
// complete state.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/exchange/exchange_error.h"
#include "platform/exchange/profiles_file.h"
#include "platform/exchange/testing/kill_during_saves.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/organisation/testing/thrown.h"

namespace exchange {
namespace {

using organisation::testing::ThrownBy;

Profile ExchangeProfile(const QString& name, int state = ProfileService::kOnline) {
  ProfileService service;
  service.organisationFile = QStringLiteral("/org/organisation.conf");
  service.server = QStringLiteral("EXCH01");
  service.mailbox = name.trimmed().toLower() + QStringLiteral("@demo.test");
  service.providerState = state;
  return {name, {service}};
}

// Profile names in file order, so order can be compared in one assertion.
QStringList Names(const Profiles& profiles) {
  QStringList names;
  for (const Profile& p : profiles.profiles) names.append(p.name);
  return names;
}

class ProfilesFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  // Placed in a subfolder that does not exist yet; the damaged-file tests create it with mkpath
  // before writing.
  QString path_ = dir_.filePath(QStringLiteral("config/profiles.json"));
  // Declared after path_, so path_ is already set when file_ is built from it.
  ProfilesFile file_{path_};
};

TEST_F(ProfilesFileTest, KeepsProfilesInOrderAndTheDefaultAcrossReloads) {
  // With no file yet, Read gives no profiles instead of failing.
  EXPECT_TRUE(file_.Read().profiles.empty());
  EXPECT_FALSE(file_.Delete(QStringLiteral("nobody")));
  EXPECT_FALSE(QFile::exists(path_)) << "a change that changed nothing wrote the file";
  for (const char* name : {"Alice", "Bob", "Carol", "Dave"}) file_.Add(ExchangeProfile(QString::fromUtf8(name)));
  // The first profile added becomes the default.
  EXPECT_EQ(file_.Read().defaultProfile, QStringLiteral("Alice"));
  // Names are matched ignoring surrounding blanks and case. The stored default takes the profile's
  // own spelling, "Carol".
  file_.SetDefault(QStringLiteral("  carol "));
  // A fresh ProfilesFile reads from disk, so this checks what was saved rather than anything held
  // in file_.
  Profiles reloaded = ProfilesFile(path_).Read();
  EXPECT_EQ(Names(reloaded), (QStringList{"Alice", "Bob", "Carol", "Dave"}));
  EXPECT_EQ(reloaded.defaultProfile, QStringLiteral("Carol"));

  // Removes Alice: positions count from one, as the PositionZero case requires.
  file_.DeleteAt(1);
  EXPECT_TRUE(file_.Delete(QStringLiteral("DAVE")));
  EXPECT_FALSE(file_.Delete(QStringLiteral("nobody")));
  reloaded = ProfilesFile(path_).Read();
  EXPECT_EQ(Names(reloaded), (QStringList{"Bob", "Carol"}));
  EXPECT_EQ(reloaded.defaultProfile, QStringLiteral("Carol"));
  file_.Delete(QStringLiteral("Carol"));
  // Deleting the default profile leaves no default rather than choosing another.
  EXPECT_TRUE(ProfilesFile(path_).Read().defaultProfile.isEmpty());
}

struct RefusedCase {
  const char* name;
  std::function<void(ProfilesFile&)> change;
  ExchangeFailure failure;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedChangeTest : public ProfilesFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedChangeTest, ChangesNothing) {
  file_.Add(ExchangeProfile(QStringLiteral("Alice")));
  file_.Add(ExchangeProfile(QStringLiteral("Bob")));
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes before the refused change, compared afterwards to show that nothing was written.
  QByteArray before = file.readAll();
  file.close();
  auto thrown = ThrownBy<ExchangeError>([&] { GetParam().change(file_); });
  EXPECT_EQ(thrown.failure, GetParam().failure) << thrown.text;
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

// With Alice and Bob present, the refused changes are a name taken up to case and blanks,
// positions 0 and 3, and a default that names no profile.
INSTANTIATE_TEST_SUITE_P(
    Changes, RefusedChangeTest,
    ::testing::Values(
        RefusedCase{"NameTaken", [](ProfilesFile& f) { f.Add(ExchangeProfile(QStringLiteral(" BOB "))); },
                    ExchangeFailure::ProfileExists},
        RefusedCase{"PositionZero", [](ProfilesFile& f) { f.DeleteAt(0); }, ExchangeFailure::UnknownProfile},
        RefusedCase{"PositionPastTheEnd", [](ProfilesFile& f) { f.DeleteAt(3); }, ExchangeFailure::UnknownProfile},
        RefusedCase{"UnknownDefault", [](ProfilesFile& f) { f.SetDefault(QStringLiteral("Carol")); },
                    ExchangeFailure::UnknownProfile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfilesFileTest, KeepsServicesAndTellsOnlineFromOffline) {
  // A provider state of 7 must be read back unchanged, as checked below.
  Profile mixed = ExchangeProfile(QStringLiteral("Mixed"), 7);
  ProfileService pst;
  pst.kind = ProfileService::Kind::Pst;
  pst.pstPath = QStringLiteral("/home/a/Zoë.pst");
  pst.displayName = QStringLiteral("Zoë's folders");
  mixed.services.push_back(pst);
  mixed.services.push_back(ExchangeProfile(QStringLiteral("x"), ProfileService::kCached).services[0]);
  file_.Add(mixed);
  Profiles profiles = ProfilesFile(path_).Read();
  const Profile* read = profiles.Find(QStringLiteral("mixed"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->services.size(), 3u);
  EXPECT_EQ(read->services[0].providerState, 7);
  EXPECT_EQ(read->services[0].mailbox, QStringLiteral("mixed@demo.test"));
  EXPECT_EQ(read->services[1].kind, ProfileService::Kind::Pst);
  EXPECT_EQ(read->services[1].pstPath, pst.pstPath);
  EXPECT_EQ(read->services[1].displayName, pst.displayName);
  EXPECT_EQ(read->services[2].providerState, ProfileService::kCached);
  // Pairs of provider state and expected IsOnline: 4 and 4100 are online; 0, 5 and 4101 are not.
  for (auto [state, online] : {std::pair{4, true}, {4100, true}, {0, false}, {5, false}, {4101, false}}) {
    ProfileService service;
    service.providerState = state;
    EXPECT_EQ(service.IsOnline(), online) << state;
  }
  // The pst service was given no provider state and must not count as online.
  EXPECT_FALSE(read->services[1].IsOnline());
}

struct DamagedCase {
  const char* name;
  const char* content;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedProfilesTest : public ProfilesFileTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedProfilesTest, IsReportedAndNeverWrittenOver) {
  QFile file(path_);
  // The folder is created first because the file sits in the config subfolder.
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("config"))));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().content);
  file.close();
  // Both a read and a change must fail, and each must name the file's path in its text.
  for (const auto& attempt : std::vector<std::function<void()>>{[&] { file_.Read(); },
                                                                 [&] { file_.Add(ExchangeProfile(QStringLiteral("New"))); }}) {
    auto thrown = ThrownBy<ExchangeError>(attempt);
    EXPECT_EQ(thrown.failure, ExchangeFailure::BadProfilesFile);
    EXPECT_NE(thrown.text.find(path_.toStdString()), std::string::npos) << thrown.text;
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The attempted Add must not have replaced the damaged content.
  EXPECT_EQ(file.readAll(), QByteArray(GetParam().content));
}

// Each case breaks one thing: empty text, text cut short, an array at the top, a name that is a
// number, an exchange service without its state, and an unknown service type.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedProfilesTest,
    ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"CutShort", "{\"defaultProfile\": \"A\", \"profiles\": [{\"na"},
                      DamagedCase{"NotAnObject", "[]"},
                      DamagedCase{"NameNotText", "{\"defaultProfile\":\"\",\"profiles\":[{\"name\":1,\"services\":[]}]}"},
                      DamagedCase{"NoState",
                                  "{\"defaultProfile\":\"\",\"profiles\":[{\"name\":\"A\",\"services\":[{\"type\":"
                                  "\"exchange\",\"organisation\":\"o\",\"server\":\"s\",\"mailbox\":\"m\"}]}]}"},
                      DamagedCase{"UnknownService",
                                  "{\"defaultProfile\":\"\",\"profiles\":[{\"name\":\"A\",\"services\":[{\"type\":"
                                  "\"fax\"}]}]}"}),
    [](const auto& info) { return std::string(info.param.name); });

// A process saving in a loop, killed at a random moment, as by kill -9 during a save.
TEST_F(ProfilesFileTest, ASaveKilledHalfWayLeavesTheLastCompleteState) {
  // Starts from a single profile, Base, which is also the default.
  file_.Change([](Profiles& all) { all = Profiles{{ExchangeProfile(QStringLiteral("Base"))}, QStringLiteral("Base")}; });
  testing::KillDuringSaves(
      5,
      [&](int i) {
        // The child builds a new ProfilesFile for each save.
        ProfilesFile file(path_);
        // The padding is 200 times (i mod 7), so 0 to 1200 "x"s. This varies how much each save
        // writes, so the kill lands at different points of a write.
        QString name = QStringLiteral("Profile %1 ").arg(i) + QString(200 * (i % 7), QLatin1Char('x'));
        file.Add(ExchangeProfile(name));
        // Each save adds a profile and then removes it, so a finished save leaves only Base.
        file.Delete(name);
      },
      [&] {
        Profiles left = ProfilesFile(path_).Read();
        // Base must survive, plus at most one extra profile: the one whose delete was cut off.
        ASSERT_GE(left.profiles.size(), 1u);
        EXPECT_EQ(left.profiles[0].name, QStringLiteral("Base"));
        EXPECT_LE(left.profiles.size(), 2u);
        // The profile a killed round left would otherwise count against the next round.
        file_.Change([](Profiles& all) { all = Profiles{{ExchangeProfile(QStringLiteral("Base"))}, QStringLiteral("Base")}; });
      });
}

// Writers killed half-way leave no files of their own beside the profiles; at most the one
// name a writer killed just before its rename left, which the next change takes over.
TEST_F(ProfilesFileTest, WritersKilledHalfWayLeaveNoFilesBehind) {
  const QString folder = QFileInfo(path_).absolutePath();
  const auto leftBehind = [&] {
    // Hidden files are listed too, so a leftover whose name starts with a dot is not missed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("profiles.json"));
    // The lock file may remain and is not counted as left behind.
    names.removeAll(QStringLiteral("profiles.json.lock"));
    return names;
  };
  file_.Change([](Profiles& all) { all = Profiles{{ExchangeProfile(QStringLiteral("Base"))}, QStringLiteral("Base")}; });
  testing::KillDuringSaves(
      10,
      [&](int i) {
        ProfilesFile file(path_);
        const QString name = QStringLiteral("Profile %1 ").arg(i) + QString(200 * (i % 7), QLatin1Char('x'));
        file.Add(ExchangeProfile(name));
        file.Delete(name);
      },
      [&] {
        QStringList left = leftBehind();
        // One "profiles.json.new" is allowed after a kill, as the comment above the test says.
        left.removeAll(QStringLiteral("profiles.json.new"));
        EXPECT_EQ(left, QStringList());
      });
  // This change must take over any ".new" file a killed writer left, so nothing extra remains
  // afterwards.
  file_.Add(ExchangeProfile(QStringLiteral("After")));
  EXPECT_EQ(leftBehind(), QStringList());
  const QStringList names = Names(ProfilesFile(path_).Read());
  EXPECT_EQ(names.front(), QStringLiteral("Base"));
  EXPECT_EQ(names.back(), QStringLiteral("After"));
}

TEST(ProfilesLocationTest, TheVariableNamesTheFile) {
  // Sets the variable for this process, and it is removed again two lines below.
  qputenv("KELVARA_OUTLOOK_PROFILES", "/elsewhere/profiles.json");
  EXPECT_EQ(ProfilesFile::DefaultPath(), QStringLiteral("/elsewhere/profiles.json"));
  qunsetenv("KELVARA_OUTLOOK_PROFILES");
  // With the variable unset, only the end of the default path is checked; the folder before it is
  // not fixed by this test.
  EXPECT_TRUE(ProfilesFile::DefaultPath().endsWith(QStringLiteral("/kelvara/outlook-profiles.json")));
}

}  // namespace
}  // namespace exchange

// The organisation tool: the demo organisation with the demo post office's users, its directory
// started and stopped by the tool, descriptions it refuses, and a private slapd that does not
// outlive a crashed owner.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/directory/directory_error.h"
#include "platform/exchange/exchange_organisation.h"
#include "platform/exchange/profiles_file.h"
#include "tools/organisation/organisation_builder.h"
#include "tools/organisation/private_slapd.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/organisation/testing/thrown.h"

namespace organisation {
namespace {

// One minute, the limit for each run of the tool and for watching an orphaned server die.
constexpr int kGenerousMs = 60000;

// Runs the tool from TIDEMARK_BIN_DIR with stdout and stderr merged. It records a test failure on
// a timeout or a non-zero exit code but still returns the output for further checks.
QString RunTool(const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(qEnvironmentVariable("TIDEMARK_BIN_DIR") + QStringLiteral("/organisation"), args);
  EXPECT_TRUE(process.waitForFinished(kGenerousMs)) << process.errorString().toStdString();
  QString output = QString::fromLocal8Bit(process.readAll());
  EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
  return output;
}

TEST(OrganisationToolTest, DemoHoldsThePostOfficeUsersAndItsDirectoryStartsAndStops) {
  QTemporaryDir dir;
  RunTool({QStringLiteral("demo"), dir.path()});
  // A folder opened up since (or by a build before sockets were kept private) is closed again.
  const QString socketFolder = dir.filePath(QStringLiteral("directory"));
  // Widening the socket folder to group and others first shows that start narrows it again.
  ASSERT_TRUE(QFile::setPermissions(socketFolder, QFile::permissions(socketFolder) | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                      QFileDevice::ExeGroup));
  RunTool({QStringLiteral("start"), dir.path()});
  EXPECT_EQ((QFile::permissions(socketFolder) & (QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup)).toInt(),
            0);
  // The destructor stops the detached server even when an ASSERT returns from the test early.
  struct StopAtEnd {
    QString folder;
    ~StopAtEnd() { StopDetachedSlapd(folder); }
  } stop{dir.path()};
  BuiltOrganisation paths = OrganisationPaths(dir.path());
  {
    exchange::ExchangeOrganisation organisation(exchange::OrganisationFile::Load(paths.organisationFile));
    QStringList servers, users;
    for (const auto& server : organisation.directory().Servers()) servers.append(server.name);
    for (const auto& user : organisation.directory().Users())
      users.append(QStringLiteral("%1 <%2> %3%4").arg(user.displayName, user.mail, user.homeServer(),
                                                       user.hasArchive() ? QStringLiteral(" archive") : QString()));
    // The expected users follow Demo: alice on EXCH01 with an archive, bob on EXCH01 through the
    // default, carol moved to EXCH02, and each with a mail address at the demo domain.
    EXPECT_EQ(servers, (QStringList{"EXCH01", "EXCH02"}));
    EXPECT_EQ(users, (QStringList{"Alice Archer <alice@demo.kelvara.test> EXCH01 archive",
                                  "Bob Baker <bob@demo.kelvara.test> EXCH01", "Carol Chen <carol@demo.kelvara.test> EXCH02"}));
    // All demo users share this password.
    QString password = QStringLiteral("demo");
    EXPECT_EQ(organisation.Authenticate(QStringLiteral("bob"), directory::Password::Take(password)).displayName,
              QStringLiteral("Bob Baker"));
  }
  exchange::Profiles profiles = exchange::ProfilesFile(paths.profilesFile).Read();
  ASSERT_EQ(profiles.profiles.size(), 2u);
  // The first profile in the description is the default.
  EXPECT_EQ(profiles.defaultProfile, QStringLiteral("Alice Archer"));
  EXPECT_TRUE(profiles.profiles[0].services.at(0).IsOnline());
  EXPECT_EQ(profiles.profiles[1].services.at(0).providerState, exchange::ProfileService::kCached);
  EXPECT_EQ(profiles.profiles[1].services.at(0).organisationFile, paths.organisationFile);

  EXPECT_TRUE(RunTool({QStringLiteral("stop"), dir.path()}).contains(QStringLiteral("Directory stopped.")));
  // With the server stopped, opening the organisation must fail as unreachable and not with any
  // other failure.
  auto thrown = testing::ThrownBy<directory::DirectoryError>(
      [&] { exchange::ExchangeOrganisation(exchange::OrganisationFile::Load(paths.organisationFile)); });
  EXPECT_EQ(thrown.failure, directory::DirectoryFailure::Unreachable) << thrown.text;
  // A second stop finds no live slapd behind the PID file, says so, and still exits with code 0.
  EXPECT_TRUE(RunTool({QStringLiteral("stop"), dir.path()}).contains(QStringLiteral("No directory was running.")));
}

struct DescriptionCase {
  const char* name;
  const char* json;
  const char* textHolds;
};
// gtest prints each case by its name only.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class DescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, IsRefusedWithItsFault) {
  try {
    OrganisationDescription::FromJson(GetParam().json);
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(GetParam().textHolds))) << e.what();
  }
}

// Each case feeds one fault to FromJson and expects these words in the message. AccountTwice shows
// that accounts differing only in case clash, and NotJson is cut off mid-object. The lambda names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Faults, DescriptionTest,
    ::testing::Values(DescriptionCase{"NotJson", "{\"domain\": ", "not JSON"},
                      DescriptionCase{"NoDomain", "{\"servers\": [\"S\"]}", "domain"},
                      DescriptionCase{"NoServer", "{\"domain\": \"a.test\"}", "at least one server"},
                      DescriptionCase{"UnknownServer",
                                      "{\"domain\": \"a.test\", \"servers\": [\"S\"], \"users\": [{\"account\": \"u\", "
                                      "\"server\": \"T\"}]}",
                                      "unknown server \"T\""},
                      DescriptionCase{"AccountTwice",
                                      "{\"domain\": \"a.test\", \"servers\": [\"S\"], \"users\": [{\"account\": \"u\"}, "
                                      "{\"account\": \"U\"}]}",
                                      "there twice"},
                      DescriptionCase{"ProfileOfNobody",
                                      "{\"domain\": \"a.test\", \"servers\": [\"S\"], \"profiles\": [{\"name\": \"P\", "
                                      "\"account\": \"x\"}]}",
                                      "the profile \"P\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateSlapdTest, DiesWithAnOwnerKilledWithoutCleanUp) {
  QTemporaryDir dir;
  BuildOrganisation(testing::FixtureOrganisation::Small(), dir.path());
  // The server, orphaned, comes to this process, which can then see it end and reap it.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  // The child owns a PrivateSlapd, sends the server's PID through the pipe and then pauses for
  // ever. Only SIGKILL ends it, so no destructor and no Stop ever run.
  pid_t owner = ::fork();
  if (owner == 0) {
    ::close(channel[0]);
    PrivateSlapd slapd(dir.path());
    pid_t pid = slapd.pid();
    (void)::write(channel[1], &pid, sizeof pid);
    for (;;) ::pause();
  }
  ::close(channel[1]);
  pid_t server = 0;
  ASSERT_EQ(::read(channel[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
  ::close(channel[0]);
  ::kill(owner, SIGKILL);
  ::waitpid(owner, nullptr, 0);
  // The server gets up to kGenerousMs to die of its parent-death signal. If it does not, it is
  // killed here so the test leaves nothing running.
  QElapsedTimer timer;
  timer.start();
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(server, &status, WNOHANG)) == 0 && timer.elapsed() < kGenerousMs) QThread::msleep(10);
  if (ended == 0) ::kill(server, SIGKILL);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(ended, server) << "slapd " << server << " still ran after " << timer.elapsed() << " ms";
  // Death by SIGKILL matches the parent-death signal Spawn sets for foreground servers, not a
  // SIGTERM stop.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace organisation

// The demo command's organisation wrapper (scripts/with-organisation): the demo organisation built
// on first use, its directory answering while the command runs and stopped when the command ends,
// whether it succeeds, fails or is interrupted, a server left by a killed earlier run replaced,
// and a server that another command still uses left alone.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/directory/directory_error.h"
#include "platform/exchange/exchange_organisation.h"
#include "tools/organisation/organisation_builder.h"
#include "tools/organisation/private_slapd.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/organisation/testing/thrown.h"

namespace organisation {
namespace {

constexpr int kGenerousMs = 60000;

QString Tool() { return qEnvironmentVariable("TIDEMARK_BIN_DIR") + QStringLiteral("/organisation"); }
QString Wrapper() { return qEnvironmentVariable("TIDEMARK_SOURCE_DIR") + QStringLiteral("/scripts/with-organisation"); }

// The command: records the directory server's PID (once it has checked that the server runs) and
// the variables it was given, then ends with the code.
QStringList RecordingCommand(const QString& folder, int exitCode) {
  return {QStringLiteral("sh"), QStringLiteral("-c"),
          QStringLiteral("pid=$(cat \"$1/directory/slapd.pid\") && kill -0 \"$pid\" && "
                         "printf '%s\\n' \"$pid\" \"$KELVARA_EXCHANGE_CONFIG\" \"$KELVARA_OUTLOOK_PROFILES\" > \"$1/seen\"; "
                         "exit %1")
              .arg(exitCode),
          QStringLiteral("command"), folder};
}

// Whatever a failing test leaves running is stopped.
struct StopAtEnd {
  QString folder;
  ~StopAtEnd() { StopDetachedSlapd(folder); }
};

bool Running(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

bool WaitForFile(const QString& path, const QProcess& owner) {
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(path) && owner.state() == QProcess::Running && timer.elapsed() < kGenerousMs) QThread::msleep(10);
  return QFile::exists(path);
}

void ExpectDirectoryUp(const QString& folder) {
  exchange::ExchangeOrganisation organisation(
      exchange::OrganisationFile::Load(OrganisationPaths(folder).organisationFile));
  EXPECT_FALSE(organisation.directory().Servers().empty());
}

void ExpectDirectoryDown(const QString& folder) {
  auto thrown = testing::ThrownBy<directory::DirectoryError>([&] {
    exchange::ExchangeOrganisation(exchange::OrganisationFile::Load(OrganisationPaths(folder).organisationFile));
  });
  EXPECT_EQ(thrown.failure, directory::DirectoryFailure::Unreachable) << thrown.text;
}

struct WrapperCase {
  const char* name;
  bool leftRunning;  // an earlier run built the organisation and was killed with its server up
  int exitCode;
};
void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

class WithOrganisationTest : public ::testing::TestWithParam<WrapperCase> {};

TEST_P(WithOrganisationTest, RunsTheCommandWithTheDirectoryUpAndStopsIt) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("org"));
  pid_t earlier = 0;
  if (GetParam().leftRunning) {
    BuildOrganisation(OrganisationDescription::Demo(), folder);
    StartDetachedSlapd(folder);
    QFile pidFile(folder + QStringLiteral("/directory/slapd.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    earlier = pidFile.readAll().trimmed().toInt();
  }
  StopAtEnd stop{folder};

  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(Wrapper(), QStringList{Tool(), folder} + RecordingCommand(folder, GetParam().exitCode));
  ASSERT_TRUE(run.waitForFinished(kGenerousMs)) << run.errorString().toStdString();
  const QString output = QString::fromLocal8Bit(run.readAll());
  EXPECT_EQ(run.exitCode(), GetParam().exitCode) << output.toStdString();
  // A first use says what it wrote, but gives no hint to start the directory: the wrapper does.
  EXPECT_EQ(output.contains(QStringLiteral("Organisation written to ")), !GetParam().leftRunning) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("organisation start"))) << output.toStdString();

  QFile seen(folder + QStringLiteral("/seen"));
  ASSERT_TRUE(seen.open(QIODevice::ReadOnly)) << "the command found no running directory server: " << output.toStdString();
  const QStringList lines = QString::fromLocal8Bit(seen.readAll()).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 3);
  const BuiltOrganisation paths = OrganisationPaths(folder);
  EXPECT_EQ(lines[1], paths.organisationFile);
  EXPECT_EQ(lines[2], paths.profilesFile);
  const pid_t server = lines[0].toInt();
  EXPECT_NE(server, earlier) << "the command ran against the server of the earlier run";
  EXPECT_FALSE(Running(server)) << "the directory server still runs after the command";
  EXPECT_FALSE(Running(earlier)) << "the earlier run's server still runs";
  ExpectDirectoryDown(folder);
}

INSTANTIATE_TEST_SUITE_P(Runs, WithOrganisationTest,
                         ::testing::Values(WrapperCase{"FirstUse", false, 0},
                                           WrapperCase{"FailingCommandAfterAKilledRun", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Interrupted as by Ctrl-C in its terminal: the signal reaches the whole process group.
TEST(WithOrganisationInterruptTest, StopsTheDirectoryWhenInterrupted) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("org"));
  const QString started = dir.filePath(QStringLiteral("started"));
  StopAtEnd stop{folder};
  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  // setsid gives the wrapper a process group of its own, whose number the command writes down;
  // with --wait it ends with the wrapper's exit code.
  run.start(QStringLiteral("setsid"),
            {QStringLiteral("--wait"), Wrapper(), Tool(), folder, QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("read -r _ _ _ _ group _ < /proc/$$/stat; echo \"$group\" > \"$1.part\"; "
                            "mv \"$1.part\" \"$1\"; exec sleep 600"),
             QStringLiteral("command"), started});
  ASSERT_TRUE(run.waitForStarted(kGenerousMs));
  ASSERT_TRUE(WaitForFile(started, run)) << "the command did not start: " << run.readAll().toStdString();
  // The directory answers while the command runs.
  ExpectDirectoryUp(folder);
  QFile group(started);
  ASSERT_TRUE(group.open(QIODevice::ReadOnly));
  const pid_t processGroup = group.readAll().trimmed().toInt();
  ASSERT_GT(processGroup, 1);
  ASSERT_EQ(::kill(-processGroup, SIGINT), 0);
  ASSERT_TRUE(run.waitForFinished(kGenerousMs)) << "the wrapper did not end";
  EXPECT_EQ(run.exitCode(), 130) << run.readAll().toStdString();
  ExpectDirectoryDown(folder);
}

// A second command started this way while the first one runs (a second start of the demo, say):
// the first one's server is neither stopped nor replaced, and stops only when the first ends.
TEST(WithOrganisationSharingTest, ASecondCommandLeavesTheFirstOnesDirectoryAlone) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("org"));
  const QString started = dir.filePath(QStringLiteral("started"));
  const QString release = dir.filePath(QStringLiteral("release"));
  StopAtEnd stop{folder};
  QProcess first;
  first.setProcessChannelMode(QProcess::MergedChannels);
  // Notes the server it runs with, then waits for the test's word.
  first.start(Wrapper(), {Tool(), folder, QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("cp \"$1/directory/slapd.pid\" \"$2.part\" && mv \"$2.part\" \"$2\"; "
                                         "while [ ! -e \"$3\" ]; do sleep 0.05; done"),
                          QStringLiteral("command"), folder, started, release});
  ASSERT_TRUE(first.waitForStarted(kGenerousMs));
  ASSERT_TRUE(WaitForFile(started, first)) << "the first command did not start: " << first.readAll().toStdString();
  QFile startedFile(started);
  ASSERT_TRUE(startedFile.open(QIODevice::ReadOnly));
  const pid_t server = startedFile.readAll().trimmed().toInt();
  ASSERT_TRUE(Running(server));

  QProcess second;
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(Wrapper(), QStringList{Tool(), folder} + RecordingCommand(folder, 4));
  ASSERT_TRUE(second.waitForFinished(kGenerousMs));
  EXPECT_EQ(second.exitCode(), 4) << second.readAll().toStdString();
  QFile seen(folder + QStringLiteral("/seen"));
  ASSERT_TRUE(seen.open(QIODevice::ReadOnly)) << "the second command found no running directory server";
  EXPECT_EQ(seen.readAll().split('\n').value(0).toInt(), server) << "the second command got a server of its own";
  EXPECT_TRUE(Running(server)) << "the second command's end stopped the first one's server";
  ExpectDirectoryUp(folder);

  QFile word(release);
  ASSERT_TRUE(word.open(QIODevice::WriteOnly));
  word.close();
  ASSERT_TRUE(first.waitForFinished(kGenerousMs));
  EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();
  EXPECT_FALSE(Running(server)) << "the directory server still runs after the last command";
  ExpectDirectoryDown(folder);
}

}  // namespace
}  // namespace organisation

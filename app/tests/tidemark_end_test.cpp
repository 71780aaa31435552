// The real Tidemark ended from outside while Wellhead's stop question is open: SIGTERM, SIGINT, SIGHUP
// end Tidemark as a confirmed close does, and Wellhead with it; a Tidemark killed outright leaves
// a Wellhead that ends by itself. Either way no Wellhead stays behind holding the post office.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

#include "reader/testing/fixture_post_office.h"

namespace {

template <typename Predicate>
bool WaitFor(Predicate done, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < timeoutMs) QThread::msleep(20);
  return done();
}

struct EndCase {
  const char* name;
  int signal;
  // Tidemark ends as a close does, or it is killed.
  bool endsItself;
};

class TidemarkEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(TidemarkEnd, LeavesNoWellheadBehind) {
  const EndCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  reader::testing::FixturePostOffice postOffice;
  ASSERT_TRUE(postOffice.isValid());
  // A program folder of its own, with the builder library beside Tidemark.
  const QString program = dir.filePath("Tidemark");
  ASSERT_TRUE(QFile::copy(TIDEMARK_EXECUTABLE, program));
  ASSERT_TRUE(QFile::copy(TEST_MAILWRIGHT_FULL, dir.filePath("Mailwright.Dll")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("runtime"));
  QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("XDG_STATE_HOME", dir.filePath("state"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("WELLHEAD_AUTOLOGIN_HOLD_STOP_QUESTION", "1");

  // The Wellhead that logs in by itself, whose stop question waits for an answer nobody gives,
  // already running: Tidemark takes it as it takes a Wellhead it finds, however long its start
  // took on a busy machine.
  QProcess wellhead;
  wellhead.setProcessEnvironment(env);
  wellhead.setProcessChannelMode(QProcess::ForwardedChannels);
  wellhead.start(reader::testing::AutoLoginWellheadProgram(), {});
  ASSERT_TRUE(wellhead.waitForStarted());
  const QString ownWindow = QStringLiteral("-%1-").arg(wellhead.processId());
  ASSERT_TRUE(WaitFor([&] {
    for (QDirIterator it(dir.filePath("runtime"), QDir::System | QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      if (it.next().section('/', -1).startsWith('t') && it.fileName().contains(ownWindow)) return true;
    return false;
  }, 60000)) << "Wellhead did not open its window";

  QProcess tidemark;
  tidemark.setProcessEnvironment(env);
  tidemark.setProcessChannelMode(QProcess::ForwardedChannels);
  tidemark.start(program, {});
  ASSERT_TRUE(tidemark.waitForStarted());
  // Wellhead's login runs under its progress dialog, whose stop question is open by now.
  ASSERT_TRUE(WaitFor([&] { return postOffice.WellheadMessages().contains("Are you sure you want to stop the getting folder process."); }, 30000))
      << postOffice.WellheadMessages().join(" / ").toStdString();

  ::kill(static_cast<pid_t>(tidemark.processId()), c.signal);
  ASSERT_TRUE(tidemark.waitForFinished(10000));
  if (c.endsItself) {
    EXPECT_EQ(tidemark.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tidemark.exitCode(), 128 + c.signal);
  }
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(wellhead.waitForFinished(5000)) << "Wellhead still runs " << clock.elapsed() << " ms after Tidemark ended";
  EXPECT_EQ(wellhead.exitStatus(), QProcess::NormalExit);
}

INSTANTIATE_TEST_SUITE_P(Signals, TidemarkEnd,
                         ::testing::Values(EndCase{"SIGTERM", SIGTERM, true}, EndCase{"SIGINT", SIGINT, true}, EndCase{"SIGHUP", SIGHUP, true},
                                           EndCase{"SIGKILL", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

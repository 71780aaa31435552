// A Tidemark started while another runs: two real starts, the second one's message, and how a
// second start ends once its message is answered.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "app/application/another_instance.h"
#include "app/tests/qt_test_app.h"
#include "model/helpers/single_instance_guard.h"
#include "platform/ui/scripted_dialog_service.h"

namespace {

// True once the process holds a whole-file lock, as the single-instance guard takes it.
bool HoldsFileLock(qint64 pid) {
  QFile locks("/proc/locks");
  if (!locks.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 4 && fields[1] == "FLOCK" && fields[4].toLongLong() == pid) return true;
  }
  return false;
}

template <typename Predicate>
bool WaitFor(Predicate done, int timeoutMs = 20000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < timeoutMs) QThread::msleep(20);
  return done();
}

// A runtime folder of the test's own, so that no Tidemark of the user's counts.
void UsePrivateRuntimeFolder(const QTemporaryDir& dir) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("runtime"));
  QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("runtime")));
}

TEST(SingleInstanceTest, SecondTidemarkSaysSoAndLeavesTheFirstRunning) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A program folder of its own, with a builder library that answers every call.
  const QString program = dir.filePath("Tidemark");
  ASSERT_TRUE(QFile::copy(TIDEMARK_EXECUTABLE, program));
  ASSERT_TRUE(QFile::copy(TEST_MAILWRIGHT_FULL, dir.filePath("Mailwright.Dll")));
  UsePrivateRuntimeFolder(dir);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("QT_QPA_PLATFORM", "offscreen");

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(WaitFor([&] { return HoldsFileLock(first.processId()); })) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(program, {});
  ASSERT_TRUE(second.waitForStarted());
  QByteArray said;
  ASSERT_TRUE(WaitFor([&] {
    second.waitForReadyRead(20);
    said += second.readAllStandardError();
    return said.contains('\n');
  })) << said.toStdString();
  EXPECT_TRUE(said.contains("Kelvara Tidemark is already running")) << said.toStdString();
  // Its message box waits for the user; nobody answers it on this screen.
  EXPECT_EQ(second.state(), QProcess::Running);
  EXPECT_FALSE(HoldsFileLock(second.processId()));
  second.kill();
  second.waitForFinished();

  // Answered, the box ends that start with status 1.
  QProcess answered;
  answered.setProcessEnvironment(env);
  answered.start(ANSWERING_TIDEMARK, {});
  ASSERT_TRUE(answered.waitForFinished(60000)) << answered.readAllStandardError().toStdString();
  const QString shown = QString::fromLocal8Bit(answered.readAllStandardOutput());
  EXPECT_EQ(answered.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(answered.exitCode(), kExitAnotherTidemarkRuns);
  EXPECT_EQ(kExitAnotherTidemarkRuns, 1);
  EXPECT_TRUE(shown.startsWith("Kelvara Tidemark: Kelvara Tidemark is already running")) << shown.toStdString();
  EXPECT_EQ(shown.count('\n'), 1) << shown.toStdString();
  EXPECT_TRUE(answered.readAllStandardError().contains("Kelvara Tidemark is already running"));

  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(HoldsFileLock(first.processId()));
  first.kill();
  first.waitForFinished();
}

// The message box, which the process test above cannot see on its screen.
TEST(SingleInstanceTest, OnlyAStartThatFindsAnotherTidemarkTellsTheUser) {
  QtTestApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  UsePrivateRuntimeFolder(dir);
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);

  CSingleInstanceGuard running(QString::fromUtf16(kTidemarkInstanceName));
  EXPECT_FALSE(TellWhenAnotherTidemarkRuns(running));
  EXPECT_TRUE(dialogs.messages().isEmpty());

  CSingleInstanceGuard started(QString::fromUtf16(kTidemarkInstanceName));
  EXPECT_TRUE(TellWhenAnotherTidemarkRuns(started));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages()[0].caption, "Kelvara Tidemark");
  EXPECT_TRUE(dialogs.messages()[0].text.startsWith("Kelvara Tidemark is already running"))
      << dialogs.messages()[0].text.toStdString();
}

}  // namespace

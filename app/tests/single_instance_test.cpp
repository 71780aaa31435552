// Two Tidemark processes: the second ends at once while the first runs.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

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

TEST(SingleInstanceTest, SecondTidemarkEndsAtOnceWhileTheFirstRuns) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A program folder of its own, with a builder library that answers every call.
  const QString program = dir.filePath("Tidemark");
  ASSERT_TRUE(QFile::copy(TIDEMARK_EXECUTABLE, program));
  ASSERT_TRUE(QFile::copy(TEST_MAILWRIGHT_FULL, dir.filePath("Mailwright.Dll")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("runtime"));
  QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("QT_QPA_PLATFORM", "offscreen");

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted());
  QElapsedTimer waited;
  waited.start();
  while (!HoldsFileLock(first.processId()) && waited.elapsed() < 20000) QThread::msleep(20);
  ASSERT_TRUE(HoldsFileLock(first.processId())) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(program, {});
  EXPECT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.kill();
  first.waitForFinished();
}

}  // namespace

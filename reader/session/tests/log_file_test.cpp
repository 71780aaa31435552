/*
 * Tests CQvLogFile, a log kept only when marker files exist in its folder. The log marker must be
 * present when Open runs, or nothing is ever written. The start marker is checked on each write,
 * so removing it pauses the log and creating it again resumes the same file. Open names the file
 * by its start time. WriteLine appends to that file, and WriteLine2 to the same path with ".txt"
 * added. Each entry is preceded by "\r\n\r". A failed write switches the log off for good.
 */
#include "reader/session/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reader {
namespace {

// Creates an empty file; the ASSERT stops the test if it cannot.
void Touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogFileTest : public ::testing::Test {
 protected:
  // Path of a marker file inside the temporary folder.
  QString Marker(const char* name) const { return dir.path() + '/' + name; }
  // Every file in the folder except the two markers, which means only log files.
  QStringList LogFiles() const {
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.removeAll(CQvLogFile::kLogMarker);
    files.removeAll(CQvLogFile::kStartMarker);
    return files;
  }
  QTemporaryDir dir;
};

TEST_F(LogFileTest, WithoutTheLogMarkerNothingIsEverWritten) {
  Touch(Marker(CQvLogFile::kStartMarker));
  CQvLogFile log(dir.path());
  EXPECT_FALSE(log.Open());
  // A marker made after start-up changes nothing.
  Touch(Marker(CQvLogFile::kLogMarker));
  log.WriteLine("Start Default Login");
  log.WriteLine2("Start Get Root Folders NULL Folder-1");
  EXPECT_TRUE(LogFiles().isEmpty());
}

TEST_F(LogFileTest, NamedByStartTimeAndWrittenOnlyWhileTheStartMarkerExists) {
  Touch(Marker(CQvLogFile::kLogMarker));
  CQvLogFile log(dir.path());
  QDateTime before = QDateTime::currentDateTime();
  ASSERT_TRUE(log.Open());
  QDateTime after = QDateTime::currentDateTime();

  QString name = QFileInfo(log.logPath()).fileName();
  // The name may carry either second, in case the clock ticked during Open.
  QStringList allowed = {before.toString("dd_MM_yyyy HH_mm_ss") + ".txt",
                         after.toString("dd_MM_yyyy HH_mm_ss") + ".txt"};
  EXPECT_TRUE(allowed.contains(name)) << name.toStdString();
  EXPECT_EQ(QFileInfo(log.logPath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());

  // Without the start marker the entry is dropped, and Open has created no file.
  log.WriteLine("dropped");
  EXPECT_TRUE(LogFiles().isEmpty());

  Touch(Marker(CQvLogFile::kStartMarker));
  log.WriteLine("Start Relse All Pointer");
  log.WriteLine("End Relse All Pointer");
  log.WriteLine2("Start Get Root Folders NULL Folder-1");
  EXPECT_EQ(Contents(log.logPath()), QByteArray("\r\n\rStart Relse All Pointer\r\n\rEnd Relse All Pointer"));
  // WriteLine2 writes into a second file whose name is the log path with ".txt" added.
  EXPECT_EQ(Contents(log.logPath() + ".txt"), QByteArray("\r\n\rStart Get Root Folders NULL Folder-1"));

  // Removing the start marker pauses the log; making it again resumes it in the same file.
  QFile::remove(Marker(CQvLogFile::kStartMarker));
  log.WriteLine("paused");
  Touch(Marker(CQvLogFile::kStartMarker));
  log.WriteLine("again");
  EXPECT_EQ(Contents(log.logPath()),
            QByteArray("\r\n\rStart Relse All Pointer\r\n\rEnd Relse All Pointer\r\n\ragain"));
}

TEST_F(LogFileTest, UnitsUpToFFBecomeOneByteAndTheEntryEndsAboveIt) {
  Touch(Marker(CQvLogFile::kLogMarker));
  Touch(Marker(CQvLogFile::kStartMarker));
  CQvLogFile log(dir.path());
  ASSERT_TRUE(log.Open());
  log.WriteLine(QString::fromUtf16(u"caf\u00e9 \u00ff|\u0100 lost"));
  log.WriteLine(QString::fromUtf16(u"\u4e2d"));
  log.WriteLine("next");
  // "café ÿ|" goes out one byte per unit. The entry ends at U+0100, so " lost" is dropped. A line
  // that starts above U+00FF leaves only the prefix.
  EXPECT_EQ(Contents(log.logPath()), QByteArray("\r\n\rcaf\xe9 \xff|\r\n\r\r\n\rnext"));
}

TEST_F(LogFileTest, AFailedOpenSwitchesTheLogOffForGood) {
  Touch(Marker(CQvLogFile::kLogMarker));
  Touch(Marker(CQvLogFile::kStartMarker));
  CQvLogFile log(dir.path());
  ASSERT_TRUE(log.Open());
  // Something that is no file stands where the log would go, so the open fails.
  ASSERT_TRUE(QDir().mkdir(log.logPath()));
  log.WriteLine("fails");
  ASSERT_TRUE(QDir().rmdir(log.logPath()));
  log.WriteLine("not tried");
  log.WriteLine2("not tried either");
  // Even after the folder is removed, the log stays off and no file appears.
  EXPECT_FALSE(log.enabled());
  EXPECT_TRUE(LogFiles().isEmpty());
}

}  // namespace
}  // namespace reader

// The sweeper takes empty folders and discarded ones, never a file it was not given, and tries
// again what an earlier sweep had to leave.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "reader/extract/folder_sweeper.h"

namespace reader::testing {
namespace {

// Creates an empty file and any missing parent folders. ASSERT failures return only from this
// helper.
void MakeFile(const QString& path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// "handed" holds a file and an empty folder, "emptied" holds only empty folders, and "dropped"
// holds a file but is discarded. The empty path in the list is passed alongside them.
TEST(FolderSweeper, EmptyFoldersAndDiscardedOnesGoAndOtherFilesStayUntilTheyAreGone) {
  QTemporaryDir root;
  const QString handed = root.filePath(QStringLiteral("handed"));
  const QString tidemarksFile = handed + QStringLiteral("/part/left.bin");
  const QString emptied = root.filePath(QStringLiteral("emptied"));
  const QString discarded = root.filePath(QStringLiteral("dropped"));
  MakeFile(tidemarksFile);
  ASSERT_TRUE(QDir().mkpath(handed + QStringLiteral("/emptied part")));
  ASSERT_TRUE(QDir().mkpath(emptied + QStringLiteral("/a/b")));
  ASSERT_TRUE(QDir().mkpath(emptied + QStringLiteral("/c")));
  MakeFile(discarded + QStringLiteral("/part/mail.eml"));

  FolderSweeper sweeper;
  sweeper.SweepEmpty({handed, emptied, QString()});
  sweeper.Discard(discarded);
  sweeper.Flush();
  // Only files that were handed to the sweeper may go. The file keeps its folder, while the empty
  // sibling beside it is removed.
  EXPECT_TRUE(QFile::exists(tidemarksFile));
  EXPECT_FALSE(QFile::exists(handed + QStringLiteral("/emptied part")));
  EXPECT_FALSE(QFile::exists(emptied));
  EXPECT_FALSE(QFile::exists(discarded));

  // Once the file is gone, a second Flush removes "handed". The sweeper still had the folder it
  // could not take before.
  ASSERT_TRUE(QFile::remove(tidemarksFile));
  sweeper.Flush();
  EXPECT_FALSE(QFile::exists(handed));
}

}  // namespace
}  // namespace reader::testing

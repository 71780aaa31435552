#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/helpers/folders.h"
#include "operations/save/folder_chain.h"

namespace {

bool IsFolder(const QString& path) { return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink(); }

TEST(CreateFolderChain, CreatesEachLevelBelowTheRoot) {
  QTemporaryDir base;
  struct Case {
    const char* what;
    const char* levels;    // below the temporary folder
    const char* expected;  // below the temporary folder
  } cases[] = {
      {"three new levels", "/a/b/c", "/a/b/c"},
      {"existing levels are kept", "/a/b/d", "/a/b/d"},
      {"characters file names cannot hold", "/x:y/p*q?/r|s\"t", "/xy/pq/rst"},
      {"dot names from the mailbox", "/../..", "/_/_"},
      {"a dot level inside", "/n/./m", "/n/_/m"},
      {"an empty level joins the rest into the last", "/e//f/g", "/e/fg"},
      {"a trailing separator", "/t/u/", "/t/u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString result = CreateFolderChain(base.path() + c.levels);
    EXPECT_EQ(result, base.path() + c.expected);
    EXPECT_TRUE(IsFolder(result));
    EXPECT_TRUE(IsInsideFolder(result, base.path()));
  }
  EXPECT_EQ(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"_", "a", "e", "n", "t", "xy"}));
  EXPECT_EQ(QDir(base.path() + "/a/b").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"c", "d"}));
}

TEST(CreateFolderChain, PathsWithoutAFolderLevelCreateNothing) {
  QTemporaryDir base;
  ASSERT_TRUE(QDir::setCurrent(base.path()));
  EXPECT_EQ(CreateFolderChain(""), "");
  EXPECT_EQ(CreateFolderChain("Inbox"), "");
  // A relative first level is kept as it stands and not created.
  EXPECT_EQ(CreateFolderChain("out/Inbox"), "out/Inbox");
  EXPECT_FALSE(QFileInfo::exists(base.path() + "/out"));
  EXPECT_TRUE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(CreateFolderChain, LongChainsAreCutInsideTheirLastLevel) {
  QTemporaryDir base;
  const QString level(100, u'L');
  const QString result = CreateFolderChain(base.path() + "/" + level + "/" + level + "/" + level + "/" + level);
  EXPECT_EQ(result.size(), kMaxPathUnits);
  EXPECT_TRUE(IsFolder(result));
  EXPECT_TRUE(result.startsWith(base.path() + "/" + level + "/"));
  // Every folder made lies on the returned chain: no cut names a folder beside it.
  QStringList made;
  for (QString folder = result; folder != base.path(); folder = QFileInfo(folder).path()) made.prepend(folder);
  for (const QString& folder : made)
    EXPECT_EQ(QDir(QFileInfo(folder).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1)
        << folder.toStdString();
}

TEST(IsInsideFolder, ComparesCleanedPaths) {
  struct Case {
    const char* folder;
    const char* base;
    bool inside;
  } cases[] = {
      {"/t", "/t", true},          {"/t/a/b", "/t", true},  {"/t/", "/t", true},
      {"/t/a", "/t/", true},       {"/tx", "/t", false},    {"/t/../u", "/t", false},
      {"/t/a/../../u", "/t", false}, {"/anything", "/", true}, {"", "/t", false},
      {"/t", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideFolder(c.folder, c.base), c.inside) << c.folder << " in " << c.base;
}

}  // namespace

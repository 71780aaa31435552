/*
 * Checks the folder helpers. GetTempFolder and GetProgramFolder locate folders, and
 * CreateSubFolder joins a parent with a cleaned name and creates it. MakeFolder creates one level
 * and returns an empty string or a reason, and CreateFolderForPath cleans and creates only the
 * last level of a path. The tests work inside a TempFolder and check both the returned path and
 * what QFileInfo finds on disk.
 */
#include "model/helpers/folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <sys/stat.h>

#include "model/tests/temp_folder.h"

namespace {

TEST(GetTempFolder, IsTheUsersPrivateFolder) {
  QString folder = GetTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.startsWith(u'/'));
  EXPECT_FALSE(folder.endsWith(u'/'));
  struct stat st {};
  // lstat does not follow a link, so a link in place of the folder fails S_ISDIR. The mask 077
  // requires no access at all for group and others.
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(st.st_mode & 077, 0u) << "open to other users";
}

TEST(GetProgramFolder, IsTheFolderOfTheRunningExecutable) {
  QString folder = GetProgramFolder();
  EXPECT_FALSE(folder.endsWith(u'/'));
  // /proc/self/exe is the Linux link to the running executable. Both sides are canonicalised, so
  // links in either path still compare equal.
  EXPECT_EQ(QFileInfo(folder).canonicalFilePath(),
            QFileInfo(QFileInfo(u"/proc/self/exe"_qs).symLinkTarget()).canonicalPath());
}

TEST(CreateSubFolder, JoinsCleansAndCreates) {
  TempFolder temp;
  // The trailing slashes of the parent collapse to one, and the slash in the name is removed,
  // giving "xy".
  EXPECT_EQ(CreateSubFolder(temp.path() + u"///"_qs, u"x/y"_qs), temp.path() + u"/xy"_qs);
  EXPECT_TRUE(QFileInfo(temp.path() + u"/xy"_qs).isDir());
  // An existing folder is returned as it is.
  EXPECT_EQ(CreateSubFolder(temp.path(), u"xy"_qs), temp.path() + u"/xy"_qs);
  // An empty name names the parent itself.
  EXPECT_EQ(CreateSubFolder(temp.path(), QString()), temp.path() + u'/');
}

TEST(CreateSubFolder, DotNamesStayInsideTheParent) {
  TempFolder temp;
  QString parent = temp.path() + u"/parent"_qs;
  QDir().mkdir(parent);
  struct Case {
    QString name;
    QString leaf;
  } cases[] = {{u".."_qs, u"_"_qs}, {u"."_qs, u"_"_qs}, {u"./."_qs, u"_"_qs}, {u"../.."_qs, u"...."_qs}};
  for (const Case& c : cases) {
    // Dot names become "_", as in RemoveInvalidFileNameChars, and "../.." loses its slash to
    // become "....", so no case climbs above parent.
    QString path = CreateSubFolder(parent, c.name);
    EXPECT_EQ(path, parent + u'/' + c.leaf) << c.name.toStdString();
    // The resolved parent of the created folder must be parent itself.
    EXPECT_EQ(QFileInfo(path).canonicalPath(), QFileInfo(parent).canonicalFilePath());
  }
}

// A path as long as the file system takes: nothing is cut but a name past a file name's most.
TEST(CreateSubFolder, KeepsLongPathsWhole) {
  TempFolder temp;
  QString parent = temp.path();
  // 20 levels of about 33 characters each, slash included, make a path of over 600 characters, and
  // none of the names is shortened.
  for (int level = 0; level < 20; ++level) parent = CreateSubFolder(parent, u"Level %1 of a long chain of names"_qs.arg(level));
  EXPECT_GT(parent.size(), 600);
  EXPECT_TRUE(QFileInfo(parent).isDir());
  EXPECT_TRUE(parent.endsWith(u"/Level 19 of a long chain of names"_qs));
}

TEST(MakeFolder, MakesOneLevelOrSaysWhyNot) {
  TempFolder temp;
  temp.File(u"file"_qs);
  ASSERT_TRUE(QDir().mkdir(temp.path() + u"/there"_qs));
  QString deep = temp.path();
  // Nests 200-character ASCII names until the path reaches 3900 bytes, so the last component can
  // be sized to the exact limit.
  while (PathBytes(deep) < 3900) {
    deep += u'/' + QString(200, u'd');
    ASSERT_TRUE(QDir().mkdir(deep));
  }
  // PathBytes(deep) + 1 for the slash + (kMaxPathBytes - PathBytes(deep)) gives kMaxPathBytes + 1,
  // and longest comes to exactly kMaxPathBytes, because every character here is one byte.
  const QString tooLong = deep + u'/' + QString(kMaxPathBytes - PathBytes(deep), u'x');
  ASSERT_EQ(PathBytes(tooLong), kMaxPathBytes + 1);
  const QString longest = deep + u'/' + QString(kMaxPathBytes - PathBytes(deep) - 1, u'x');
  struct Case {
    const char* what;
    QString path;
    const char* why;  // in the reason; none when the folder is made
  } cases[] = {
      {"a new folder", temp.path() + u"/new"_qs, nullptr},
      {"a folder already there", temp.path() + u"/there"_qs, nullptr},
      {"a path as long as a path may be", longest, nullptr},
      {"a file in the way", temp.path() + u"/file"_qs, "something that is not a folder has its name"},
      {"a dangling link in the way", temp.path() + u"/link"_qs, "something that is not a folder has its name"},
      {"no parent", temp.path() + u"/missing/leaf"_qs, "No such file or directory"},
      {"a path one byte too long", tooLong, "File name too long"},
  };
  // The link points at nothing and must be made before the cases run. MakeFolder must report it as
  // something in the way, not follow it.
  ASSERT_TRUE(QFile::link(temp.path() + u"/nowhere"_qs, temp.path() + u"/link"_qs));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString failure = MakeFolder(c.path);
    if (!c.why) {
      EXPECT_EQ(failure, QString());
      EXPECT_TRUE(QFileInfo(c.path).isDir());
    } else {
      // Every failure starts with the folder phrase and carries either the helper's own text or
      // the system's error text.
      EXPECT_TRUE(failure.startsWith(u"The folder \""_qs)) << failure.toStdString();
      EXPECT_TRUE(failure.contains(QString::fromLatin1(c.why))) << failure.toStdString();
    }
  }
}

TEST(CreateSubFolder, CutsOneComponentTo255BytesOfUtf8) {
  TempFolder temp;
  QString name(200, QChar(0x65e5));  // 3 bytes each in UTF-8
  // 200 characters of 3 bytes make 600 bytes. The 255-byte cut keeps 85 whole characters.
  QString path = CreateSubFolder(temp.path(), name);
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(path.mid(temp.path().size() + 1), QString(85, QChar(0x65e5)));
}

TEST(CreateFolderForPath, CleansAndCreatesOnlyTheLastLevel) {
  TempFolder temp;
  // The colon is removed from the last level, and the trailing slashes are dropped.
  EXPECT_EQ(CreateFolderForPath(temp.path() + u"/My:Folder//"_qs), temp.path() + u"/MyFolder"_qs);
  EXPECT_TRUE(QFileInfo(temp.path() + u"/MyFolder"_qs).isDir());
  QString missingParent = temp.path() + u"/missing/leaf"_qs;
  // With the parent missing, the path comes back unchanged and nothing is created.
  EXPECT_EQ(CreateFolderForPath(missingParent), missingParent);
  EXPECT_FALSE(Exists(missingParent));
  // The root is returned as it is.
  EXPECT_EQ(CreateFolderForPath(u"/"_qs), u"/"_qs);
}

}  // namespace

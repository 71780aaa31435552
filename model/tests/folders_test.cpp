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
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(st.st_mode & 077, 0u) << "open to other users";
}

TEST(GetProgramFolder, IsTheFolderOfTheRunningExecutable) {
  QString folder = GetProgramFolder();
  EXPECT_FALSE(folder.endsWith(u'/'));
  EXPECT_EQ(QFileInfo(folder).canonicalFilePath(),
            QFileInfo(QFileInfo(u"/proc/self/exe"_qs).symLinkTarget()).canonicalPath());
}

TEST(CreateSubFolder, JoinsCleansAndCreates) {
  TempFolder temp;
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
    QString path = CreateSubFolder(parent, c.name);
    EXPECT_EQ(path, parent + u'/' + c.leaf) << c.name.toStdString();
    EXPECT_EQ(QFileInfo(path).canonicalPath(), QFileInfo(parent).canonicalFilePath());
  }
}

TEST(CreateSubFolder, CutsTheJoinedPathTo240Units) {
  TempFolder temp;
  QString parent = temp.path() + u'/' + QString(235 - temp.path().size() - 1, u'p');
  ASSERT_EQ(parent.size(), 235);
  ASSERT_TRUE(QDir().mkdir(parent));
  QString path = CreateSubFolder(parent, u"abcdefghij"_qs);
  EXPECT_EQ(path, (parent + u"/abcdefghij"_qs).left(240));
  EXPECT_TRUE(QFileInfo(path).isDir());

  // A cut that ends in a separator loses it.
  EXPECT_EQ(CreateSubFolder(parent + u"/abc"_qs, u"x"_qs), parent + u"/abc"_qs);

  // A cut that would leave ".." as the last level names a folder of its own instead.
  QString deeper = temp.path() + u'/' + QString(237 - temp.path().size() - 1, u'q');
  ASSERT_TRUE(QDir().mkdir(deeper));
  EXPECT_EQ(CreateSubFolder(deeper, u"..hidden"_qs), deeper + u"/_"_qs);
}

TEST(CreateSubFolder, CutsOneComponentTo255BytesOfUtf8) {
  TempFolder temp;
  QString name(200, QChar(0x65e5));  // 3 bytes each in UTF-8
  QString path = CreateSubFolder(temp.path(), name);
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(path.mid(temp.path().size() + 1), QString(85, QChar(0x65e5)));
}

TEST(CreateFolderForPath, CleansAndCreatesOnlyTheLastLevel) {
  TempFolder temp;
  EXPECT_EQ(CreateFolderForPath(temp.path() + u"/My:Folder//"_qs), temp.path() + u"/MyFolder"_qs);
  EXPECT_TRUE(QFileInfo(temp.path() + u"/MyFolder"_qs).isDir());
  QString missingParent = temp.path() + u"/missing/leaf"_qs;
  EXPECT_EQ(CreateFolderForPath(missingParent), missingParent);
  EXPECT_FALSE(Exists(missingParent));
  EXPECT_EQ(CreateFolderForPath(u"/"_qs), u"/"_qs);
}

}  // namespace

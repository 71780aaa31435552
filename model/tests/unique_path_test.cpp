#include "model/helpers/unique_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "model/tests/temp_folder.h"

namespace {

TEST(BuildUniqueFilePath, EmptyNameBecomesUnknownAndTheExtensionLosesItsDots) {
  TempFolder temp;
  QString name;
  QString extension = u".txt."_qs;
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/Unknown.txt"_qs);
  EXPECT_EQ(name, u"Unknown"_qs);
  EXPECT_EQ(extension, u"txt"_qs);

  temp.File(u"Unknown.txt"_qs);
  name.clear();
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/Unknown1.txt"_qs);
  EXPECT_EQ(name, u"Unknown1"_qs);
}

TEST(BuildUniqueFilePath, CountsUpUntilTheNameIsFree) {
  TempFolder temp;
  for (const char16_t* taken : {u"a.txt", u"a1.txt", u"a2.txt"}) temp.File(QString::fromUtf16(taken));
  QDir().mkdir(temp.path() + u"/a3.txt"_qs + u"x"_qs);  // not in the way
  QString name = u"a"_qs;
  QString extension = u"txt"_qs;
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/a3.txt"_qs);
  EXPECT_EQ(name, u"a3"_qs);

  // Folders and dangling links take a name too.
  QDir().mkdir(temp.path() + u"/b"_qs);
  QFile::link(temp.path() + u"/nowhere"_qs, temp.path() + u"/b1"_qs);
  name = u"b"_qs;
  extension.clear();
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/b2"_qs);
}

TEST(BuildUniqueFilePath, NeverNamesAFileThatDiffersOnlyInBlanks) {
  TempFolder temp;
  temp.File(u"a. txt"_qs, "the user's");
  QString name = u"a"_qs;
  QString extension = u". txt"_qs;
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/a1. txt"_qs);
}

TEST(BuildUniqueFilePath, CutsTheNameSoThePathKeepsItsLength) {
  TempFolder temp;
  QString folder = temp.path() + u'/' + QString(200 - temp.path().size() - 1, u'f');
  ASSERT_EQ(folder.size(), 200);
  QString name(50, u'n');
  QString extension = u"txt"_qs;
  QString path = BuildUniqueFilePath(folder, name, extension);
  EXPECT_EQ(name, QString(36, u'n'));
  EXPECT_EQ(path.size(), 241);
  EXPECT_EQ(path, folder + u'/' + name + u".txt"_qs);
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(BuildUniqueFilePath, KeepsTheFileNameWithin255Bytes) {
  TempFolder temp;
  QString name(120, QChar(0x65e5));  // 360 bytes of UTF-8
  QString extension = u"pdf"_qs;
  QString path = BuildUniqueFilePath(temp.path(), name, extension);
  EXPECT_EQ(name, QString(83, QChar(0x65e5)));  // 249 bytes + ".pdf"
  temp.File(name + u".pdf"_qs);
  name = QString(120, QChar(0x65e5));
  path = BuildUniqueFilePath(temp.path(), name, extension);
  EXPECT_EQ(name, QString(83, QChar(0x65e5)) + u'1');
  EXPECT_LE((name + u".pdf"_qs).toUtf8().size(), 255);
}

TEST(BuildUniqueFilePath, DotNamesStayInTheFolder) {
  TempFolder temp;
  QString name = u".."_qs;
  QString extension;
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/_"_qs);
}

TEST(BuildUniqueFilePath, RelativeFoldersAreOneSubFolderOfTheProgramFolder) {
  QString sub = u"Saved"_qs + NewGuidString().mid(1, 8);
  QString name = u"a"_qs;
  QString extension;
  QString path = BuildUniqueFilePath(u"Out/"_qs + sub, name, extension);
  QString expectedFolder = GetProgramFolder() + u"/Out"_qs + sub;
  EXPECT_EQ(path, expectedFolder + u"/a"_qs);
  EXPECT_TRUE(QFileInfo(expectedFolder).isDir());
  QDir().rmdir(expectedFolder);
}

TEST(FileExists, TrimsAndJoins) {
  TempFolder temp;
  temp.File(u"a"_qs);
  temp.File(u"b.txt"_qs);
  EXPECT_TRUE(FileExists(u" "_qs + temp.path() + u"/ "_qs, u"a"_qs, QString()));
  EXPECT_TRUE(FileExists(temp.path(), u" b "_qs, u" txt"_qs));
  EXPECT_FALSE(FileExists(temp.path(), u"b"_qs, QString()));
  EXPECT_FALSE(FileExists(temp.path(), u"  "_qs, QString()));
  EXPECT_FALSE(FileExists(QString(), u"a"_qs, QString()));
}

}  // namespace

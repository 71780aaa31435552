/*
 * Tests BuildUniqueFilePath, which returns a path in a folder that no entry there already takes,
 * and writes the final name and extension back into its arguments. An empty name becomes Unknown,
 * dots are trimmed from the ends of the extension, and a counter from 1 is appended until the name
 * is free. Names are cut so the file name stays within 255 bytes of UTF-8 and the path within
 * kMaxPathBytes, losing characters as the counter gains digits. FileExists trims its three parts
 * before joining them.
 */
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
  // The link's target is missing, so the link exists only as a name; with b a folder and b1 this
  // link, the first free name is b2.
  QFile::link(temp.path() + u"/nowhere"_qs, temp.path() + u"/b1"_qs);
  name = u"b"_qs;
  extension.clear();
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/b2"_qs);
}

// Past the first few counters the folder is read once instead of looked up per counter; the
// name must still be the first free one.
TEST(BuildUniqueFilePath, ManyTakenCountersStillGiveTheFirstFreeOne) {
  auto numbered = [](const QString& stem, int from, int to, const QString& suffix) {
    QStringList names;
    for (int counter = from; counter <= to; ++counter) names << stem + QString::number(counter) + suffix;
    return names;
  };
  // a.txt plus a1.txt to a11.txt, so every counter up to 11 is taken.
  const QStringList twelve = QStringList{u"a.txt"_qs} + numbered(u"a"_qs, 1, 11, u".txt"_qs);
  struct Case {
    const char* what;
    QStringList taken;
    QString expected;
  };
  // a10 in the gap case must win over one past the highest counter. Look-alikes such as a012 or
  // a12x are not counter 12, and a counter too large for an int must not change the result.
  const std::vector<Case> cases{
      {"a run of taken counters", twelve, u"a12"_qs},
      {"a gap after the first few",
       QStringList{u"a.txt"_qs} + numbered(u"a"_qs, 1, 9, u".txt"_qs) + numbered(u"a"_qs, 11, 14, u".txt"_qs), u"a10"_qs},
      {"names that only look like the counters",
       twelve + QStringList{u"a012.txt"_qs, u"a12x.txt"_qs, u"ab12.txt"_qs, u"a12.txt.bak"_qs, u"a12"_qs, u"a12.tx"_qs, u"a+13.txt"_qs},
       u"a12"_qs},
      {"a counter far beyond the others", twelve + QStringList{u"a99999999999999999999.txt"_qs}, u"a12"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    for (const QString& taken : c.taken) temp.File(taken);
    QString name = u"a"_qs;
    QString extension = u"txt"_qs;
    EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u'/' + c.expected + u".txt"_qs);
    EXPECT_EQ(name, c.expected);
  }
}

// A counter's digits cut a name at the byte limit of a file name, so the name shortens as the
// counter grows; and a file removed leaves its name free for the next one.
TEST(BuildUniqueFilePath, LongNamesKeepCountingAndRemovedFilesFreeTheirNames) {
  TempFolder temp;
  // 0xE9 is two bytes in UTF-8: 125 × 2 + 4 = 254, so one digit fits in 255, while two digits need
  // the stem cut to 124 characters.
  const QChar twoBytes(0xE9);  // 125 of them and ".txt" leave room for one digit, not two
  auto next = [&] {
    QString name(200, twoBytes);
    QString extension = u"txt"_qs;
    const QString path = BuildUniqueFilePath(temp.path(), name, extension);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::NewOnly)) << path.toStdString();
    return name;
  };
  EXPECT_EQ(next(), QString(125, twoBytes));
  for (int counter = 1; counter <= 9; ++counter) EXPECT_EQ(next(), QString(125, twoBytes) + QString::number(counter));
  EXPECT_EQ(next(), QString(124, twoBytes) + u"10"_qs);
  EXPECT_EQ(next(), QString(124, twoBytes) + u"11"_qs);
  // Removing counter 9's file frees it: the next call takes 9 again, then 12, since 10 and 11 stay
  // taken.
  ASSERT_TRUE(QFile::remove(temp.path() + u'/' + QString(125, twoBytes) + u"9.txt"_qs));
  EXPECT_EQ(next(), QString(125, twoBytes) + u'9');
  EXPECT_EQ(next(), QString(124, twoBytes) + u"12"_qs);
}

TEST(BuildUniqueFilePath, NeverNamesAFileThatDiffersOnlyInBlanks) {
  TempFolder temp;
  temp.File(u"a. txt"_qs, "the user's");
  QString name = u"a"_qs;
  QString extension = u". txt"_qs;
  // Only the leading dot leaves the extension, so the candidate "a. txt" is exactly the taken file
  // and the counter moves on to 1.
  EXPECT_EQ(BuildUniqueFilePath(temp.path(), name, extension), temp.path() + u"/a1. txt"_qs);
}

// A name is cut only where the path would pass the most a path may hold.
TEST(BuildUniqueFilePath, CutsTheNameOnlyWhereThePathWouldBeTooLong) {
  TempFolder temp;
  QString folder = temp.path();
  // Five levels of 36 characters keep the path far from the limit, so the 200-character name with
  // .eml, 204 bytes, stays whole.
  for (int level = 0; level < 5; ++level) folder += u'/' + QString(36, QChar(u'a' + level));
  QString name(200, u'n');
  QString extension = u"eml"_qs;
  EXPECT_EQ(BuildUniqueFilePath(folder, name, extension), folder + u'/' + QString(200, u'n') + u".eml"_qs);

  QString deep = temp.path();
  // Levels of 200 characters are added until the folder passes 3950 bytes, leaving less room than
  // the name needs.
  while (PathBytes(deep) < 3950) {
    deep += u'/' + QString(200, u'd');
    ASSERT_TRUE(QDir().mkdir(deep));
  }
  const qsizetype room = kMaxPathBytes - PathBytes(deep + u'/') - 4;  // ".eml"
  // First without a counter, then with counter 1: the name is cut to room bytes minus the
  // counter's digits, so the path is exactly kMaxPathBytes and can still be created.
  for (const QString& taken : {QString(), QString::number(1)}) {
    name = QString(200, u'n');
    const QString path = BuildUniqueFilePath(deep, name, extension);
    EXPECT_EQ(PathBytes(path), kMaxPathBytes);
    EXPECT_EQ(name, QString(room - taken.size(), u'n') + taken);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::NewOnly)) << file.errorString().toStdString();
  }
}

TEST(BuildUniqueFilePath, KeepsTheFileNameWithin255Bytes) {
  TempFolder temp;
  // 0x65e5 takes three bytes: 83 of them make 249, and .pdf brings it to 253, while 84 would give
  // 256; with counter 1 the name keeps 83 characters, 254 bytes in all.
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
  // The slash after Out is dropped: Out/SavedX becomes the single folder OutSavedX below the
  // program folder, which the call creates and the test removes.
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
  // Blanks around folder, name and extension are trimmed; b alone is not found because only b.txt
  // exists, and a blank name or an empty folder gives false.
  EXPECT_TRUE(FileExists(u" "_qs + temp.path() + u"/ "_qs, u"a"_qs, QString()));
  EXPECT_TRUE(FileExists(temp.path(), u" b "_qs, u" txt"_qs));
  EXPECT_FALSE(FileExists(temp.path(), u"b"_qs, QString()));
  EXPECT_FALSE(FileExists(temp.path(), u"  "_qs, QString()));
  EXPECT_FALSE(FileExists(QString(), u"a"_qs, QString()));
}

}  // namespace

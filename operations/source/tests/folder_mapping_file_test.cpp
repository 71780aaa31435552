/*
 * Tests the folder mapping file: UTF-16LE text with one pair per line, "<GroupWise name><<Maping
 * To>><Outlook name>" ended by "\n\r". ParseFolderMapping's edge cases are tabled below, writes
 * replace the whole file, and a missing or oversized file reads as no pairs.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "operations/source/folder_mapping_file.h"

namespace {

// Builds the expected bytes by hand, low byte first and with no byte-order mark, so the tests pin
// the exact bytes rather than trust a codec.
QByteArray Utf16Le(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

TEST(FolderMappingFile, WritesTheExactBytesAndReadsThemBack) {
  const std::vector<FolderMappingPair> pairs = {{"Sent Items", "Sent"}, {QString::fromUtf8("Entwürfe"), "Drafts"}};
  const QByteArray bytes = SerializeFolderMapping(pairs);
  // Every line ends with "\n\r" in that order, the last one too.
  EXPECT_EQ(bytes, Utf16Le(QString::fromUtf8("Sent Items<<Maping To>>Sent\n\rEntwürfe<<Maping To>>Drafts\n\r")));

  QTemporaryDir dir;
  const QString path = dir.filePath("FolderMapping.dat");
  QString error;
  ASSERT_TRUE(WriteFolderMappingFile(path, pairs, &error)) << error.toStdString();
  EXPECT_EQ(ReadFolderMappingFile(path), pairs);
  // A later write replaces the file as a whole.
  ASSERT_TRUE(WriteFolderMappingFile(path, {{"A", "B"}}, &error));
  EXPECT_EQ(ReadFolderMappingFile(path), (std::vector<FolderMappingPair>{{"A", "B"}}));
}

// Each case feeds its UTF-16LE text straight to the parser; the what text names the rule and is
// printed when the case fails.
TEST(FolderMappingFile, ReaderCases) {
  struct Case {
    const char* what;
    QString text;
    std::vector<FolderMappingPair> pairs;
  } cases[] = {
      {"an empty third line ends the reading", "a<<Maping To>>b\n\rc<<Maping To>>d\n\r\n\re<<Maping To>>f\n\r",
       {{"a", "b"}, {"c", "d"}}},
      {"a separator at the start skips the line", "<<Maping To>>x\n\rc<<Maping To>>d\n\r", {{"c", "d"}}},
      {"a line without separator is skipped", "plain\n\rc<<Maping To>>d\n\r", {{"c", "d"}}},
      {"an empty Outlook name stays empty", "a<<Maping To>>\n\r", {{"a", ""}}},
      {"blanks and CR around a line go, inner ones stay", " \t a b <<Maping To>> c \r\n\r", {{"a b ", " c"}}},
      {"the first separator splits", "a<<Maping To>>b<<Maping To>>c", {{"a", "b<<Maping To>>c"}}},
      {"a last line without line end counts", "a<<Maping To>>b\n\rc<<Maping To>>d", {{"a", "b"}, {"c", "d"}}},
      {"plain CR LF ends work too", "a<<Maping To>>b\r\nc<<Maping To>>d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFolderMapping(Utf16Le(c.text)), c.pairs) << c.what;
  // A stray odd byte at the end is no character.
  EXPECT_EQ(ParseFolderMapping(Utf16Le("a<<Maping To>>b") + 'x'), (std::vector<FolderMappingPair>{{"a", "b"}}));
}

TEST(FolderMappingFile, MissingOrOversizedFilesGiveNoPairs) {
  QTemporaryDir dir;
  EXPECT_TRUE(ReadFolderMappingFile(dir.filePath("missing.dat")).empty());
  QFile big(dir.filePath("big.dat"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  const QByteArray line = Utf16Le("a<<Maping To>>b\n\r");
  // Each line is 17 characters, 34 bytes, so this writes 154202 lines, 5,242,868 bytes, just under
  // 5 MiB of valid pairs, and the test expects no pairs from it.
  for (int i = 0; i < (5 << 20) / line.size(); ++i) big.write(line);
  big.close();
  EXPECT_TRUE(ReadFolderMappingFile(big.fileName()).empty());
}

TEST(FolderMappingFile, AWriteThatFailsSaysWhy) {
  QTemporaryDir dir;
  QString error;
  // The "missing" folder is never created, so the write has to fail and fill in the error text.
  EXPECT_FALSE(WriteFolderMappingFile(dir.filePath("missing/FolderMapping.dat"), {{"a", "b"}}, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

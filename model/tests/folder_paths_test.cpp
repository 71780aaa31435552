// A reader path's level says which of the sibling folders of its name it means, and the path
// shows by the names alone.
#include <gtest/gtest.h>

#include "model/helpers/folder_paths.h"

namespace {

TEST(FolderPaths, ALevelCarriesWhichOfTheFoldersOfItsNameItMeans) {
  const struct {
    QString name;
    int occurrence;
    QString level;
  } cases[] = {
      {QStringLiteral("Alpha"), 1, QStringLiteral("Alpha")},
      {QStringLiteral("ALPHA"), 2, QStringLiteral("ALPHA<<GWNTH>>2")},
      {QStringLiteral(" Alpha"), 13, QStringLiteral(" Alpha<<GWNTH>>13")},
      {QString(), 2, QStringLiteral("<<GWNTH>>2")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReaderPathLevel(c.name, c.occurrence), c.level);
    const ReaderLevel split = SplitReaderLevel(c.level);
    EXPECT_EQ(split.name, c.name);
    EXPECT_EQ(split.occurrence, c.occurrence);
  }
  // What only looks like a count is part of the name.
  for (const char* level : {"A<<GWNTH>>", "A<<GWNTH>>x", "A<<GWNTH>>1", "A<<GWNTH>>0"})
    EXPECT_EQ(SplitReaderLevel(QLatin1String(level)).name, QLatin1String(level));
}

TEST(FolderPaths, AShownPathNamesEachLevelByItsName) {
  EXPECT_EQ(ShownFolderPath(QStringLiteral("Acme<<GWTAG>>Projects<<GWTAG>>ALPHA<<GWNTH>>2<<GWTAG>>Sub<<GWNTH>>3")),
            QStringLiteral("Acme\\Projects\\ALPHA\\Sub"));
  EXPECT_EQ(ShownFolderPath(QStringLiteral("Acme<<GWTAG>>A<<GWNTH>>x")), QStringLiteral("Acme\\A<<GWNTH>>x"));
}

TEST(FolderPaths, NamesCompareWithoutLetterCaseOrLeadingBlanks) {
  EXPECT_EQ(ComparableFolderName(QStringLiteral(" Alpha")), ComparableFolderName(QStringLiteral("ALPHA")));
  EXPECT_NE(ComparableFolderName(QStringLiteral("Alpha ")), ComparableFolderName(QStringLiteral("Alpha")));
  EXPECT_EQ(ComparableFolderName(QStringLiteral("  ")), ComparableFolderName(QStringLiteral("unknown")));
}

}  // namespace

// A reader path's level says which of the sibling folders of its name it means, or that it means
// the trash, and no name, whatever it holds, reads back as another level; the path shows by the
// names alone.
#include <gtest/gtest.h>

#include <QSet>

#include "model/helpers/folder_paths.h"

namespace {

const QString kSeparator = kFolderPathSeparator;
const QString kMarker = kFolderOccurrenceMarker;

TEST(FolderPaths, ALevelCarriesWhichOfTheFoldersOfItsNameItMeans) {
  const struct {
    QString name;
    int occurrence;
    QString level;
  } cases[] = {
      {QStringLiteral("Alpha"), 1, QStringLiteral("Alpha")},
      {QStringLiteral("ALPHA"), 2, QStringLiteral("ALPHA<<GWNTH>>2")},
      {QStringLiteral(" Alpha"), 13, QStringLiteral(" Alpha<<GWNTH>>13")},
      // Names that hold a mark, and the empty name, go with their length.
      {QString(), 2, QStringLiteral("<<GWNTH>>2:0:")},
      {QStringLiteral("Alpha<<GWNTH>>2"), 1, QStringLiteral("<<GWNTH>>1:15:Alpha<<GWNTH>>2")},
      {QStringLiteral("A<<GWTAG>>B"), 3, QStringLiteral("<<GWNTH>>3:11:A<<GWTAG>>B")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReaderPathLevel(c.name, c.occurrence), c.level);
    EXPECT_EQ(SplitReaderPath(c.level), (QList<ReaderLevel>{{c.name, c.occurrence, false}}));
  }
  // What only looks like a count or a length is part of the name.
  for (const char* level : {"A<<GWNTH>>", "A<<GWNTH>>x", "A<<GWNTH>>1", "A<<GWNTH>>0", "<<GWNTH>>1:9:A"})
    EXPECT_EQ(SplitReaderPath(QLatin1String(level)), (QList<ReaderLevel>{{QLatin1String(level), 1, false}}));
}

// Names of every shape that could be taken for marks, each as a folder of two occurrences and as
// the trash: every path of the account and one of them reads back as that one, and no two agree.
TEST(FolderPaths, NoNameReadsBackAsAnotherLevel) {
  const QString names[] = {QStringLiteral("Alpha"),
                           QStringLiteral("Alpha<<GWNTH>>2"),
                           QStringLiteral("A\\B"),
                           QStringLiteral("A<<GWTAG>>B"),
                           QStringLiteral("<<GWTAG>>"),
                           QStringLiteral("<<GWNTH>>"),
                           QStringLiteral("<<GWNTH>>1:5:Alpha"),
                           QStringLiteral("<<GWNTH>>0:5:Trash"),
                           QStringLiteral("x<<GWTAG"),
                           QStringLiteral("GWTAG>>y"),
                           QStringLiteral("Trash"),
                           QStringLiteral("TRASH"),
                           QStringLiteral("12:"),
                           QString()};
  QSet<QString> paths;
  qsizetype written = 0;
  for (const QString& name : names) {
    const ReaderLevel levels[] = {{name, 1, false}, {name, 2, false}, {name, 1, true}};
    for (const ReaderLevel& level : levels) {
      const QString text = level.trash ? TrashPathLevel(name) : ReaderPathLevel(name, level.occurrence);
      for (const QString& account : {QStringLiteral("Acme"), QStringLiteral("A<<GWTAG>>cme")}) {
        const QString path = ReaderPathLevel(account) + kSeparator + text;
        EXPECT_EQ(SplitReaderPath(path), (QList<ReaderLevel>{{account, 1, false}, level})) << path.toStdString();
        EXPECT_EQ(SplitTargetPath(text + kSeparator + text + kSeparator), (QList<ReaderLevel>{level, level}));
        paths.insert(path);
        ++written;
      }
    }
  }
  EXPECT_EQ(paths.size(), written);
}

TEST(FolderPaths, ATargetPathHasALevelForEachSeparator) {
  const QString a = ReaderPathLevel(QStringLiteral("A<<GWTAG>>B"));
  EXPECT_EQ(SplitTargetPath(a + kSeparator + QStringLiteral("tail")), (QList<ReaderLevel>{{QStringLiteral("A<<GWTAG>>B"), 1, false}}));
  EXPECT_TRUE(SplitTargetPath(a).isEmpty());
  EXPECT_EQ(SplitTargetPath(kSeparator + QStringLiteral("Loose") + kSeparator).size(), 2);
}

TEST(FolderPaths, AShownPathNamesEachLevelByItsName) {
  EXPECT_EQ(ShownFolderPath(QStringLiteral("Acme<<GWTAG>>Projects<<GWTAG>>ALPHA<<GWNTH>>2<<GWTAG>>Sub<<GWNTH>>3")),
            QStringLiteral("Acme\\Projects\\ALPHA\\Sub"));
  EXPECT_EQ(ShownFolderPath(QStringLiteral("Acme<<GWTAG>>A<<GWNTH>>x")), QStringLiteral("Acme\\A<<GWNTH>>x"));
  EXPECT_EQ(ShownFolderPath(QStringLiteral("Acme") + kSeparator + ReaderPathLevel(QStringLiteral("A<<GWTAG>>B"), 2) +
                            kSeparator + TrashPathLevel(QStringLiteral("Trash"))),
            QStringLiteral("Acme\\A<<GWTAG>>B\\Trash"));
}

TEST(FolderPaths, NamesCompareWithoutLetterCaseOrLeadingBlanks) {
  EXPECT_EQ(ComparableFolderName(QStringLiteral(" Alpha")), ComparableFolderName(QStringLiteral("ALPHA")));
  EXPECT_NE(ComparableFolderName(QStringLiteral("Alpha ")), ComparableFolderName(QStringLiteral("Alpha")));
  EXPECT_EQ(ComparableFolderName(QStringLiteral("  ")), ComparableFolderName(QStringLiteral("unknown")));
}

TEST(FolderPaths, SiblingsOfOneNameAreCountedInTheOrderMet) {
  SiblingNames siblings;
  QList<int> occurrences;
  for (const char* name : {"Alpha", "Beta", " ALPHA", "alpha", "Alpha<<GWNTH>>2", "beta "})
    occurrences << siblings.Next(QLatin1String(name));
  EXPECT_EQ(occurrences, (QList<int>{1, 1, 2, 3, 1, 1}));
}

}  // namespace

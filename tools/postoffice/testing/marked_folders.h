// Folders whose names hold what a folder path is written with ("Alpha<<GWNTH>>2" beside two
// "Alpha"; "A<<GWTAG>>B" beside "A\B") under Mailbox\Marks, and a top-level folder named "Trash"
// beside the trash, of the fixture post office's demo user; each with items of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <iterator>

#include "tools/postoffice/testing/sibling_folders.h"

namespace postoffice::testing {

constexpr int kMarksFolder = 3100;
constexpr int kTrashNamedFolder = 3200;

inline const SiblingFolder kMarkedFolders[] = {
    {QStringLiteral("Alpha"), 3},
    {QStringLiteral("Alpha"), 2},
    {QStringLiteral("Alpha<<GWNTH>>2"), 4},
    {QStringLiteral("A\\B"), 1},
    {QStringLiteral("A<<GWTAG>>B"), 5},
};
inline constexpr qsizetype kMarkedFolderCount = std::size(kMarkedFolders);
inline constexpr int kTrashNamedItems = 4;

// The SQL that adds Marks with the marked folders in that order (the n-th has id kMarksFolder + 1
// + n) and the top-level "Trash" (kTrashNamedFolder).
inline QString MarkedFoldersSql() {
  QString sql = FolderSql(kMarksFolder, QString::number(kFixtureMailboxFolder), QStringLiteral("Marks"), 0);
  int folder = kMarksFolder;
  for (const SiblingFolder& marked : kMarkedFolders)
    sql += FolderSql(++folder, QString::number(kMarksFolder), marked.name, marked.items);
  return sql + FolderSql(kTrashNamedFolder, QStringLiteral("(SELECT id FROM folders WHERE user = 1 AND parent IS NULL)"),
                         QStringLiteral("Trash"), kTrashNamedItems);
}

}  // namespace postoffice::testing

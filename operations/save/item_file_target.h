// Where a save run puts the files of a folder's items, kept inside the folder the user chose
// whatever names the mailbox holds.
#pragma once

#include <QString>
#include <QStringList>

#include "operations/run/folder_run.h"
#include "operations/run/run_folder_tree.h"

struct ST_GW_ITEM_INFO;

// A source folder's folder on disk, and why it could not be made (empty when it is there).
struct SaveFolder {
  QString path;
  QString failure;
};

// The disk folder of a source folder: with byFolderName, one level per name of diskLevels below
// targetFolder, each taken as it is (a DiskFolderName, so none adds or climbs levels) and made
// when missing, as is the target itself; targetFolder itself without byFolderName or without levels. A level that cannot
// be made (its path too long, something else of its name there) fails the folder: its items never
// go into another folder instead.
SaveFolder SaveFolderTarget(const QString& targetFolder, bool byFolderName, const QStringList& diskLevels);

// The mailbox of a reader path (its first level) as a disk folder's name.
QString MailboxDiskName(const QString& folderPath);

// The row of a checked folder in a save run: its whole source path, mailbox first, and its disk
// folder, by folder name one level per level of that path. The first makes the disk folder
// (SaveFolderTarget) and says in failure why it could not; the second, for a folder the run
// leaves not exported, only names it.
RunFolderRow MakeSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName,
                               QString& failure);
RunFolderRow NotExportedSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName);

// The folder of one item: folder itself, or with byMessageDate the level named by the item's
// date in dateFormat below it ("Unknown Date" without a date), made when missing.
QString ItemDateFolder(const QString& folder, bool byMessageDate, const QString& dateFormat,
                       const ST_GW_ITEM_INFO& record);

// A free file path in folder named by the subject ("Unknown" without one) with the extension,
// a counter appended until the name is free; empty, with the reason in failure, when the folder
// is not there, the path would not lie inside targetFolder or would pass a path's most.
QString ItemFilePath(const QString& folder, const QString& subject, const QString& extension,
                     const QString& targetFolder, QString& failure);

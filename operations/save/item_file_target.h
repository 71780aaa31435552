// Where a save run puts the files of a folder's items, kept inside the folder the user chose
// whatever names the mailbox holds.
#pragma once

#include <QString>
#include <QStringList>

#include "operations/run/folder_run.h"
#include "operations/run/run_folder_tree.h"

struct ST_GW_ITEM_INFO;

// The disk folder of a source folder: with byFolderName, one level per name of sourceLevels
// below targetFolder, each name cleaned on its own so that no name adds or climbs levels;
// targetFolder itself without byFolderName, without levels, or when the levels cannot be made
// inside it.
QString SaveFolderTarget(const QString& targetFolder, bool byFolderName, const QStringList& sourceLevels);

// The row of a checked folder in a save run: its whole source path, mailbox first, and its disk
// folder, by folder name one level per level of that path (none for a folder without a name).
// The first makes the disk folder (SaveFolderTarget); the second, for a folder the run leaves not
// exported, only names it.
RunFolderRow MakeSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName);
RunFolderRow NotExportedSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName);

// The folder of one item: folder itself, or with byMessageDate the level named by the item's
// date in dateFormat below it ("Unknown Date" without a date); folder when that level cannot be
// made inside it.
QString ItemDateFolder(const QString& folder, bool byMessageDate, const QString& dateFormat,
                       const ST_GW_ITEM_INFO& record);

// A free file path in folder named by the subject ("Unknown" without one) with the extension,
// a counter appended until the name is free; empty when the path would not lie inside
// targetFolder.
QString ItemFilePath(const QString& folder, const QString& subject, const QString& extension,
                     const QString& targetFolder);
// The reason of an item for which ItemFilePath found no path in folder.
QString NoItemFilePathReason(const QString& folder);

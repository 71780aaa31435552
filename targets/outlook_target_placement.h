// Placing an item the builder made in its scratch file into the folder writer's current folder:
// a direct copy into the folder, else a copy onto a new post item there, else through a
// temporary message file that is always removed again.
#pragma once

#include <QString>

#include "builder/outlook_target_folder.h"
#include "platform/com/dispatch_driver.h"

// True when the item went into the writer's current folder. The error text receives the message
// of each failing step, the last one winning, also when a later route succeeds.
bool PlaceItemInFolder(QString& errorText, com::DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter);

// Commits what was placed into the store of the writer's current folder: a store keeps the
// items of a run of placements in memory for up to a second. False, with the reason, when the
// commit failed; true without a current folder, which holds nothing.
bool SavePlacedItems(COutlookTargetFolder& folderWriter, QString& errorText);

// The number of items in the writer's current folder; -1 when it cannot be read.
int CountFolderItems(COutlookTargetFolder& folderWriter);

// The two routes PlaceItemInFolder tries in this order.
bool PlaceItemDirect(COutlookTargetFolder& folderWriter, com::DispatchDriver& itemDriver, QString& errorText);
bool PlaceItemViaMsgFile(com::DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter, QString& errorText);

// Saves the item as a new temporary file: a Unicode message file, else an ANSI one, else an
// RFC 822 file (whose name gains ".eml"). Returns the path and the format that worked.
bool SaveItemToTempFile(int& format, com::DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter, QString& path);

// Deletes the file when the path is not empty and the file is there; a failure is swallowed.
void DeleteFileIfExists(QString path);

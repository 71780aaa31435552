/*
 * Counts the items placed into the current folder since the last save and, when a save fails, uses
 * the folder's item count from before and after to tell how many of them the folder does not hold.
 */
#include "targets/folder_placements.h"

#include <algorithm>
#include <utility>

#include "targets/outlook_target_placement.h"

bool FolderPlacements::Place(QString& errorText, com::DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter) {
  if (!PlaceItemInFolder(errorText, itemDriver, folderWriter)) return false;
  // Each placement adds one item to the folder.
  if (placed_++ == 0) {
    const int count = CountFolderItems(folderWriter);
    // The count is read after the first item went in, so one is taken off: 11 read means 10
    // before. An unreadable count stays -1.
    countBefore_ = count < 0 ? -1 : count - 1;
  }
  return true;
}

int FolderPlacements::Save(COutlookTargetFolder& folderWriter, QString& errorText) {
  const int placed = std::exchange(placed_, 0);
  const int countBefore = std::exchange(countBefore_, -1);
  if (SavePlacedItems(folderWriter, errorText) || placed == 0) return 0;
  const int count = countBefore < 0 ? -1 : CountFolderItems(folderWriter);
  // Uncounted, the failure is every placement's.
  if (count < 0) return placed;
  // For example, 10 before, 5 placed and 12 held give 3 missing; the clamp keeps the answer
  // between 0 and placed.
  return std::clamp(countBefore + placed - count, 0, placed);
}

// The items placed into a folder writer's current folder since they were last saved, and how many
// of them a save leaves out. A save that fails takes back the items its store still held, while a
// commit the store made on its own before may have written the first of them: the folder's count
// tells how many are in it.
#pragma once

#include <QString>

#include "builder/outlook_target_folder.h"
#include "platform/com/dispatch_driver.h"

class FolderPlacements {
 public:
  // PlaceItemInFolder, counting the item when it went in. The current folder stays the same
  // from the first placement to the save.
  bool Place(QString& errorText, com::DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter);
  // SavePlacedItems; how many of the items placed since the last save the folder does not hold
  // (the last ones placed), with the reason in errorText when there are any.
  int Save(COutlookTargetFolder& folderWriter, QString& errorText);

 private:
  int placed_ = 0;
  // The folder's items before the first placement since the last save; -1 when unknown.
  int countBefore_ = -1;
};

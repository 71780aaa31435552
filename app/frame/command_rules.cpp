#include "app/frame/command_rules.h"

#include "app/frame/command_ids.h"

bool IsCommandEnabled(int command, const FrameSelection& s) {
  switch (command) {
    case cmd::kAddGroupWise:
    case cmd::kExit:
    case cmd::kAbout:
    case cmd::kHelpFile:
    case cmd::kHomePage:
    case cmd::kStatusBar:
      return true;
    case cmd::kRefresh:
    case cmd::kSaveFolderItems:
    case cmd::kSaveFolderAttachments:
    case cmd::kExportToPst:
    case cmd::kExportToLiveMailbox:
    case cmd::kExportToPublicFolder:
    case cmd::kExportToArchive:
    case cmd::kExportMultipleMailboxes:
      return s.treeItemSelected;
    case cmd::kSaveListItems:
    case cmd::kSaveListAttachments:
      return s.listRowSelected;
    case cmd::kSelectAll:
      return s.listHasRows;
    case cmd::kSaveItem:
      return (s.focusFlag == 0 && s.treeItemSelected) || (s.focusFlag == 1 && s.listRowSelected);
  }
  return false;
}

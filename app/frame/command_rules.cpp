/*
 * Decides from a FrameSelection snapshot whether a command may run. Folder-tree commands are
 * checked first, and each of them needs a selected tree node. The other commands either always run
 * or need a tree node, a selected row or any row at all. Save Item follows focusFlag: 0 needs a
 * tree node and 1 a selected row, and any other value disables it.
 */
#include "app/frame/command_rules.h"

#include "app/frame/command_ids.h"

bool IsFolderTreeCommand(int command) {
  switch (command) {
    case cmd::kSaveFolderItems:
    case cmd::kSaveFolderAttachments:
    case cmd::kExportToPst:
    case cmd::kExportToLiveMailbox:
    case cmd::kExportToPublicFolder:
    case cmd::kExportToArchive:
    case cmd::kExportMultipleMailboxes:
      return true;
  }
  return false;
}

bool IsCommandEnabled(int command, const FrameSelection& s) {
  if (IsFolderTreeCommand(command)) return s.treeItemSelected;
  switch (command) {
    case cmd::kAddGroupWise:
    case cmd::kExit:
    case cmd::kAbout:
    case cmd::kHelpFile:
    case cmd::kHomePage:
    case cmd::kStatusBar:
      return true;
    case cmd::kRefresh:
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

// When the main window's commands are enabled: what the panes hold decides.
#pragma once

// What the panes hold at the moment of the update.
struct FrameSelection {
  bool treeItemSelected = false;
  bool listRowSelected = false;
  bool listHasRows = false;
  // 0: the folder tree had the last user action; 1: the item list had it.
  int focusFlag = 0;
};

// The wizards that start from the selected folder tree node, whichever menu offers them.
bool IsFolderTreeCommand(int command);

// True when the command may run now. Commands the frame does not route are never enabled.
bool IsCommandEnabled(int command, const FrameSelection& selection);

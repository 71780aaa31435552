// The checked source tree as a run's worker walks it: a copy taken on the user-interface thread
// when the run starts, so the worker never reads the tree widget. Each folder's paths are grown
// from its parent's, so the copy costs what the tree holds however deep it nests.
#pragma once

#include <QString>
#include <vector>

#include "operations/source/source_folder_tree.h"

struct RunFolderNode {
  QString text;
  bool checked = false;
  int kind = 0;            // the display code of the main-tree item it copies
  bool hasCheckedItem = false;  // something below it is checked
  QString folderPath;      // names the folder to the reader
  TargetFolderPath paths;  // target (mapped), source and class chain
  // Why the folder cannot be asked for (its path is longer than a request holds); empty when it
  // can. Such a folder's paths are only what the run shows of them, with "\" between the levels.
  QString pathRefusal;
  std::vector<RunFolderNode> children;

  // Only folders are exported; mailboxes and the root are walked through.
  bool IsFolder() const { return folder_display::IsProcessableFolder(kind); }
};

// The tree's root with everything below it; an empty node when the tree has no root.
RunFolderNode CopyRunFolderTree(const CSourceFolderTree& tree);

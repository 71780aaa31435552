// Where each folder of a post office sits in its mailbox's tree. A folder whose parent is itself,
// missing, in another mailbox, in a loop of parents or cannot be read, and a second top folder,
// have no place in the tree: readers would leave them out with everything they hold. Such a
// folder is placed under its mailbox's top folder instead, with what hangs below it, and noted.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/groupwise/store/records.h"

namespace groupwise::store {

class Database;

// What a folder whose name cannot be read is shown as.
QString UnreadNameOf(RowId folder);

class FolderPlacement {
 public:
  // Reads every folder of the file from its table, not from the folders' index, which damage
  // could make lead a folder under another parent. A folder more than maxDepth levels deep (the
  // placed folders counted) is left out with what hangs below it, and noted.
  FolderPlacement(Database& db, int64_t maxDepth);

  // The user's top folder: the first without a parent, or, in a mailbox without one, the first
  // folder placed.
  std::optional<RowId> TopOf(RowId user) const;
  // The user's folders in the order of their positions, those whose position cannot be read last.
  std::vector<RowId> FoldersOf(RowId user) const;
  // Whether the file holds the folder.
  bool Holds(RowId folder) const { return folders_.contains(folder); }
  // The sub-folders in the order of their positions, with the folders placed under a top folder
  // after its own.
  std::vector<RowId> SubFolders(RowId folder) const;
  // What was placed in the user's mailbox, one note each (the first few, then how many more).
  QStringList Notes(RowId user) const;

 private:
  const std::vector<RowId>& PlacedUnder(RowId topFolder) const;

  std::unordered_set<RowId> folders_;
  std::unordered_map<RowId, std::vector<RowId>> byUser_;
  std::unordered_map<RowId, RowId> tops_;  // by user
  std::unordered_map<RowId, std::vector<RowId>> children_;  // by parent, without the placed folders
  std::unordered_set<RowId> placed_;
  std::unordered_map<RowId, std::vector<RowId>> placedUnder_;
  std::unordered_map<RowId, QStringList> notes_;
};

}  // namespace groupwise::store

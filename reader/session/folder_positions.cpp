/*
 * Keeps, for each collection path, the child count and the first position of each comparable name
 * from one full walk. Find answers only while that count still matches.
 */
#include "reader/session/folder_positions.h"

namespace reader {

std::optional<int> FolderPositions::Find(const QString& collectionPath, int count, const QString& name) const {
  const auto children = collections_.constFind(collectionPath);
  // An unknown path, or a count other than the one remembered, gives no position. For example,
  // remembered with 5 children and asked with 6 gives nullopt.
  if (children == collections_.cend() || children->count != count) return std::nullopt;
  const auto position = children->positions.constFind(name);
  if (position == children->positions.cend()) return std::nullopt;
  return *position;
}

// A later walk of the same path replaces the earlier entry whole.
void FolderPositions::Remember(const QString& collectionPath, int count, QHash<QString, int> positions) {
  collections_.insert(collectionPath, {count, std::move(positions)});
}

}  // namespace reader

#include "model/helpers/folder_positions.h"

bool FolderPositions::Knows(const QString& collectionPath, int count) const {
  const auto children = collections_.constFind(collectionPath);
  return children != collections_.cend() && children->count == count;
}

std::optional<int> FolderPositions::Find(const QString& collectionPath, int count, const QString& name) const {
  if (!Knows(collectionPath, count)) return std::nullopt;
  const QHash<QString, int>& positions = collections_.constFind(collectionPath)->positions;
  const auto position = positions.constFind(name);
  if (position == positions.cend()) return std::nullopt;
  return *position;
}

void FolderPositions::Remember(const QString& collectionPath, int count, QHash<QString, int> positions) {
  collections_.insert(collectionPath, {count, std::move(positions)});
}

void FolderPositions::NoteAdded(const QString& collectionPath, const QString& name) {
  const auto children = collections_.find(collectionPath);
  if (children == collections_.end()) return;
  ++children->count;
  if (!children->positions.contains(name)) children->positions.insert(name, children->count);
}

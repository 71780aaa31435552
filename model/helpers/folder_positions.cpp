#include "model/helpers/folder_positions.h"

#include "platform/com/error_text.h"

com::DispatchDriver FolderPositions::FindChild(const QString& collectionPath, const com::CollectionWalk& walk,
                                               const QString& name, bool missingIsKnown,
                                               const std::function<QString(com::DispatchDriver&)>& comparableName,
                                               const std::function<bool()>& beforeRead) {
  if (Knows(collectionPath, walk.count())) {
    const std::optional<int> known = Find(collectionPath, walk.count(), name);
    if (!known && missingIsKnown) return {};
    if (known) {
      if (!beforeRead()) return {};
      com::DispatchDriver child = walk.ItemAt(*known);
      if (!child.IsEmpty() && comparableName(child) == name) return child;
      com::SafeReleaseDispatch(child);
    }
    collections_.remove(collectionPath);
  }
  QHash<QString, int> positions;
  com::DispatchDriver match;
  for (int32_t index : walk) {
    if (!beforeRead()) return match;
    com::DispatchDriver child = walk.ItemAt(index);
    const QString childName = child.IsEmpty() ? QString() : comparableName(child);
    if (!childName.isEmpty() && !positions.contains(childName)) positions.insert(childName, index);
    if (match.IsEmpty() && !childName.isEmpty() && childName == name)
      match = std::move(child);
    else
      com::SafeReleaseDispatch(child);
  }
  collections_.insert(collectionPath, {walk.count(), std::move(positions)});
  return match;
}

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

void FolderPositions::NoteAdded(const QString& collectionPath, const QString& name) {
  const auto children = collections_.find(collectionPath);
  if (children == collections_.end()) return;
  ++children->count;
  if (!children->positions.contains(name)) children->positions.insert(name, children->count);
}

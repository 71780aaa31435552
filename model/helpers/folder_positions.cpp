/*
 * Finds a child folder from remembered positions when the collection's count is unchanged and the
 * child there still has the name. Otherwise it walks the collection once, records each readable
 * child's position under its name and occurrence, and keeps the match.
 */
#include "model/helpers/folder_positions.h"

#include "model/helpers/folder_paths.h"
#include "platform/com/error_text.h"

com::DispatchDriver FolderPositions::FindChild(const QString& collectionPath, const com::CollectionWalk& walk,
                                               const QString& name, int occurrence, bool missingIsKnown,
                                               const std::function<QString(com::DispatchDriver&)>& comparableName,
                                               const std::function<bool()>& beforeRead) {
  // The key has the form Children::Add stores, so the occurrence-th child of a name is found under
  // it.
  const QString key = ReaderPathLevel(name, occurrence);
  const auto known = collections_.constFind(collectionPath);
  if (known != collections_.cend() && known->count == walk.count()) {
    const int position = known->positions.value(key, 0);
    if (!position && missingIsKnown) return {};
    if (position) {
      if (!beforeRead()) return {};
      com::DispatchDriver child = walk.ItemAt(position);
      // A wrong guess drops the collection's positions and falls through to the full walk.
      if (!child.IsEmpty() && comparableName(child) == name) return child;
      com::SafeReleaseDispatch(child);
    }
    collections_.remove(collectionPath);
  }
  Children children;
  children.count = walk.count();
  com::DispatchDriver match;
  for (int32_t index : walk) {
    if (!beforeRead()) return match;
    com::DispatchDriver child = walk.ItemAt(index);
    const QString childName = child.IsEmpty() ? QString() : comparableName(child);
    if (!childName.isEmpty()) children.Add(childName, index);
    // The child is the match when, just after being added, it holds the key's position, that is,
    // when it is the occurrence-th of its name met so far.
    if (match.IsEmpty() && !childName.isEmpty() && children.positions.value(key) == index)
      match = std::move(child);
    else
      com::SafeReleaseDispatch(child);
  }
  collections_.insert(collectionPath, std::move(children));
  return match;
}

void FolderPositions::NoteAdded(const QString& collectionPath, const QString& name) {
  const auto children = collections_.find(collectionPath);
  if (children == collections_.end()) return;
  children->Add(name, ++children->count);
}

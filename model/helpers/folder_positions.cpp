#include "model/helpers/folder_positions.h"

#include "model/helpers/folder_paths.h"
#include "platform/com/error_text.h"

namespace {

// The key of the next child with that comparable name: the name for the first, the reader-path
// level of the later ones.
QString NextKey(QHash<QString, int>& occurrences, const QString& name) {
  return ReaderPathLevel(name, ++occurrences[name]);
}

}  // namespace

com::DispatchDriver FolderPositions::FindChild(const QString& collectionPath, const com::CollectionWalk& walk,
                                               const QString& name, bool missingIsKnown,
                                               const std::function<QString(com::DispatchDriver&)>& comparableName,
                                               const std::function<bool()>& beforeRead) {
  const auto known = collections_.constFind(collectionPath);
  if (known != collections_.cend() && known->count == walk.count()) {
    const int position = known->positions.value(name, 0);
    if (!position && missingIsKnown) return {};
    if (position) {
      if (!beforeRead()) return {};
      com::DispatchDriver child = walk.ItemAt(position);
      if (!child.IsEmpty() && comparableName(child) == SplitReaderLevel(name).name) return child;
      com::SafeReleaseDispatch(child);
    }
    collections_.remove(collectionPath);
  }
  Children children{walk.count(), {}, {}};
  com::DispatchDriver match;
  for (int32_t index : walk) {
    if (!beforeRead()) return match;
    com::DispatchDriver child = walk.ItemAt(index);
    const QString childName = child.IsEmpty() ? QString() : comparableName(child);
    const QString key = childName.isEmpty() ? QString() : NextKey(children.occurrences, childName);
    if (!key.isEmpty()) children.positions.insert(key, index);
    if (match.IsEmpty() && !key.isEmpty() && key == name)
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
  ++children->count;
  children->positions.insert(NextKey(children->occurrences, name), children->count);
}

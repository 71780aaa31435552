// Where the child folders of the collections that folder paths went through sit, by the name a
// path's level is compared with, so that the next path through the same collection goes to its
// child at once: resolving the paths of n sibling folders one after the other would otherwise
// look through n²/2 folders. A position is a guess until the folder found there still has the
// name, and all of it holds only while the collection still has the count it had when walked:
// the folders may change between two paths.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

#include "model/helpers/folder_paths.h"
#include "platform/com/collection_walk.h"

class FolderPositions {
 public:
  // The occurrence-th child (SiblingNames) with that comparable name of the collection the walk
  // reads (reached by the path), or an empty holder. The child at its remembered position is
  // taken when it still has the name. Otherwise, unless missingIsKnown and the positions know the
  // collection without the name, every child is read and the positions learn where each name is;
  // beforeRead is asked before each read, and false ends the walk with what it found and nothing
  // learnt. comparableName gives a child's name in the form of `name`, empty when it cannot be read.
  com::DispatchDriver FindChild(const QString& collectionPath, const com::CollectionWalk& walk, const QString& name,
                                int occurrence, bool missingIsKnown,
                                const std::function<QString(com::DispatchDriver& child)>& comparableName,
                                const std::function<bool()>& beforeRead);

  // A child added to a known collection, which put it last.
  void NoteAdded(const QString& collectionPath, const QString& name);
  void Clear() { collections_.clear(); }

 private:
  // A collection walked whole while it had `count` children: the position (1-based) of each child
  // by its comparable name and which of that name it is.
  struct Children {
    int count = 0;
    QHash<QString, int> positions;  // by ReaderPathLevel of the name and its occurrence
    SiblingNames siblings{[](QString name) { return name; }};  // the names handed in are comparable already

    void Add(const QString& name, int position) { positions.insert(ReaderPathLevel(name, siblings.Next(name)), position); }
  };
  QHash<QString, Children> collections_;
};

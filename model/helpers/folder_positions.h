// Where the child folders of the collections that folder paths went through sit, by the name a
// path's level is compared with, so that the next path through the same collection goes to its
// child at once: resolving the paths of n sibling folders one after the other would otherwise
// look through n²/2 folders. A position is a guess until the folder found there still has the
// name, and all of it holds only while the collection still has the count it had when walked:
// the folders may change between two paths.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

class FolderPositions {
 public:
  // Whether the collection reached by the path was walked whole while it had `count` children.
  bool Knows(const QString& collectionPath, int count) const;
  // The position (1-based) of the first child with that comparable name, when it is known.
  std::optional<int> Find(const QString& collectionPath, int count, const QString& name) const;
  // A walk of the whole collection: the first position of each name, and how many children it had.
  void Remember(const QString& collectionPath, int count, QHash<QString, int> positions);
  // A child added to a known collection, which put it last.
  void NoteAdded(const QString& collectionPath, const QString& name);
  void Forget(const QString& collectionPath) { collections_.remove(collectionPath); }
  void Clear() { collections_.clear(); }

 private:
  struct Children {
    int count = 0;
    QHash<QString, int> positions;
  };
  QHash<QString, Children> collections_;
};

// Where the child folders of the folders that paths went through sit in their collections, by the
// name a path segment is compared with. Resolving the paths of n sibling folders one after the
// other would otherwise walk n²/2 folders, each with a keep-alive round trip to Tidemark; with
// the positions, a folder's children are walked once and each later path goes to its child at
// once. A position is a guess until the folder found there still has the name and its collection
// still has the count it had: the folders may change between two paths.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace reader {

class FolderPositions {
 public:
  // The position (1-based) of the first child with that comparable name in the collection reached
  // by the path, when its children were walked while it had `count` of them.
  std::optional<int> Find(const QString& collectionPath, int count, const QString& name) const;
  // A walk of the whole collection: the first position of each name, and how many it had.
  void Remember(const QString& collectionPath, int count, QHash<QString, int> positions);
  void Forget(const QString& collectionPath) { collections_.remove(collectionPath); }
  void Clear() { collections_.clear(); }

 private:
  struct Children {
    int count = 0;
    QHash<QString, int> positions;
  };
  QHash<QString, Children> collections_;
};

}  // namespace reader

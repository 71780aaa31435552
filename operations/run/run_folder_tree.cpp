#include "operations/run/run_folder_tree.h"

#include <QSet>
#include <optional>
#include <vector>

#include "app/bridge/reader_client.h"
#include "model/helpers/disk_folder_names.h"
#include "model/helpers/file_names.h"
#include "model/helpers/folder_paths.h"
#include "model/helpers/unique_path.h"
#include "operations/run/grown_folder_path.h"

namespace {

// A folder's paths as its sub-folders grow theirs from them.
struct GrownPaths {
  GrownFolderPath reader;
  // The paths below the mailbox; none for the root and a mailbox.
  std::optional<GrownFolderPath> target;
  std::optional<GrownFolderPath> source;
  std::optional<GrownFolderPath> classChain;
  std::optional<GrownFolderPath> saved;
};

// The names a folder's children take in a store's folders: letter case and surrounding blanks do
// not count.
using TakenNames = QSet<QString>;

QString TargetComparable(const QString& name) {
  const QString comparable = name.trimmed().toCaseFolded();
  return comparable.isEmpty() ? QStringLiteral("unknown") : comparable;
}

// The name, or where a sibling already takes it, the name numbered as a file of a name taken is.
QString DistinctName(const QString& name, QSet<QString>& taken, QString (*comparable)(const QString&)) {
  QString distinct = name;
  for (qint64 counter = 1; taken.contains(comparable(distinct)); ++counter) distinct = NumberedName(name, counter);
  taken.insert(comparable(distinct));
  return distinct;
}

// The disk names of the item's children, in their order.
QStringList ChildrenDiskNames(const QTreeWidgetItem* item) {
  QStringList texts;
  texts.reserve(item->childCount());
  for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return DiskFolderNames(texts);
}

// saved: the folder's name on disk.
GrownPaths GrowPaths(const CSourceFolderTree& tree, const QTreeWidgetItem* item, const GrownPaths* parent,
                     TakenNames* siblings, const QString& saved) {
  const QString readerLevel = tree.GetReaderLevel(item);
  // The root and a mailbox begin the reader's path; each level below adds to it.
  const bool belowMailbox = parent && item->parent() && item->parent()->parent();
  GrownPaths grown;
  if (belowMailbox) {
    const qsizetype length = parent->reader.Length() + kFolderPathSeparator.size() + readerLevel.size();
    grown.reader = parent->reader.Below(readerLevel, ReaderClient::FolderPathFits(length));
  } else {
    grown.reader = GrownFolderPath(readerLevel, ReaderClient::FolderPathFits(readerLevel.size()));
  }
  if (!parent || tree.GetItemKind(item) == folder_display::kAccountRoot) return grown;
  const bool keep = grown.reader.IsWhole();
  const QString text = item->text(0);
  const QString target = DistinctName(tree.GetTargetLevel(item), *siblings, TargetComparable);
  const QString messageClass = tree.GetItemMessageClass(item);
  // The names go as path levels, so that one that holds a separator stays one level.
  const QString targetLevel = ReaderPathLevel(target);
  const QString sourceLevel = ReaderPathLevel(text);
  if (parent->target) {
    grown.target = parent->target->Below(targetLevel, keep);
    grown.source = parent->source->Below(sourceLevel, keep);
    grown.classChain = parent->classChain->Below(messageClass, keep);
    grown.saved = parent->saved->Below(saved, keep);
  } else {
    grown.target = GrownFolderPath(targetLevel, keep);
    grown.source = GrownFolderPath(sourceLevel, keep);
    grown.classChain = GrownFolderPath(messageClass, keep);
    grown.saved = GrownFolderPath(saved, keep);
  }
  return grown;
}

void SetPaths(RunFolderNode& node, const GrownPaths& grown) {
  if (grown.reader.IsWhole()) {
    node.folderPath = grown.reader.Text();
    if (grown.target)
      node.paths = {grown.target->Text(), grown.source->Text(), grown.classChain->Text(), grown.saved->Text()};
    return;
  }
  node.pathRefusal = ReaderClient::FolderPathTooLongText(grown.reader.Shown(), grown.reader.Length());
  node.folderPath = grown.reader.Shown();
  if (grown.target) node.paths = {grown.target->Shown(), grown.source->Shown(), {}, grown.saved->Shown()};
}

void CopyItem(const CSourceFolderTree& tree, const QTreeWidgetItem* item, const GrownPaths& grown, RunFolderNode& node) {
  node.text = item->text(0);
  node.checked = CSourceFolderTree::IsChecked(item);
  node.kind = tree.GetItemKind(item);
  SetPaths(node, grown);
  // Room for every child first: a child's place stays where it is while it is being filled.
  node.children.reserve(item->childCount());
}

// A copied item whose children are being copied.
struct Level {
  const QTreeWidgetItem* item;
  RunFolderNode* node;
  GrownPaths grown;
  TakenNames children;
  QStringList childrenDiskNames;
  int nextChild = 0;
};

}  // namespace

RunFolderNode CopyRunFolderTree(const CSourceFolderTree& tree) {
  RunFolderNode root;
  const QTreeWidgetItem* rootItem = tree.GetRootItem();
  if (!rootItem) return root;
  // Depth first over a stack of its own: a tree nested deep enough must not exhaust the thread's.
  std::vector<Level> levels;
  levels.push_back({rootItem, &root, GrowPaths(tree, rootItem, nullptr, nullptr, {}), {}, ChildrenDiskNames(rootItem)});
  CopyItem(tree, rootItem, levels.back().grown, root);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.nextChild == level.item->childCount()) {
      const RunFolderNode* done = level.node;
      levels.pop_back();
      if (!levels.empty())
        levels.back().node->hasCheckedItem = levels.back().node->hasCheckedItem || done->checked || done->hasCheckedItem;
      continue;
    }
    const int index = level.nextChild++;
    const QTreeWidgetItem* child = level.item->child(index);
    RunFolderNode& node = level.node->children.emplace_back();
    GrownPaths grown = GrowPaths(tree, child, &level.grown, &level.children, level.childrenDiskNames[index]);
    CopyItem(tree, child, grown, node);
    levels.push_back({child, &node, std::move(grown), {}, ChildrenDiskNames(child)});
  }
  return root;
}

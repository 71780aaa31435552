#include "operations/run/run_folder_tree.h"

namespace {

RunFolderNode CopyNode(const CSourceFolderTree& tree, const QTreeWidgetItem* item) {
  RunFolderNode node;
  node.text = item->text(0);
  node.checked = CSourceFolderTree::IsChecked(item);
  node.kind = tree.GetItemKind(item);
  node.hasCheckedItem = tree.HasCheckedItem(item);
  node.folderPath = tree.GetFolderPath(item);
  node.paths = tree.GetTargetFolderPath(item);
  node.children.reserve(item->childCount());
  for (int i = 0; i < item->childCount(); ++i) node.children.push_back(CopyNode(tree, item->child(i)));
  return node;
}

}  // namespace

RunFolderNode CopyRunFolderTree(const CSourceFolderTree& tree) {
  const QTreeWidgetItem* root = tree.GetRootItem();
  return root ? CopyNode(tree, root) : RunFolderNode{};
}

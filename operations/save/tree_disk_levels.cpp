/*
 * Walks from item up to the level just below the account, naming each level by DiskFolderNames
 * over its parent's children and prepending it, so the list reads from the top folder down.
 */
#include "operations/save/tree_disk_levels.h"

#include <QTreeWidgetItem>

#include "model/helpers/disk_folder_names.h"

QStringList TreeItemDiskLevels(const QTreeWidgetItem* item) {
  QStringList levels;
  // Stops once item's parent has no parent, so an account (a child of the root) and the root
  // itself add no level.
  for (; item && item->parent() && item->parent()->parent(); item = item->parent()) {
    const QTreeWidgetItem* parent = item->parent();
    QStringList siblings;
    siblings.reserve(parent->childCount());
    for (int i = 0; i < parent->childCount(); ++i) siblings << parent->child(i)->text(0);
    levels.prepend(DiskFolderNames(siblings).at(parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))));
  }
  return levels;
}

// The disk folder levels of a folder of the main window's tree, for the list saves: the same
// names the folder-items wizards give the same folder.
#pragma once

#include <QStringList>

class QTreeWidgetItem;

// The account by its name, then each folder below it by its name on disk among its siblings
// (DiskFolderNames over the parent's children in the tree's order); a tree's root by its name.
QStringList TreeItemDiskLevels(const QTreeWidgetItem* item);

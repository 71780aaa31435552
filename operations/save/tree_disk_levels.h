// The disk folder levels of a folder of the main window's tree, for the list saves: the same
// names the folder-items wizards give the same folder.
#pragma once

#include <QStringList>

class QTreeWidgetItem;

// Each folder from below the account down to item by its name on disk among its siblings
// (DiskFolderNames over the parent's children in the tree's order); none for an account or the
// tree's root.
QStringList TreeItemDiskLevels(const QTreeWidgetItem* item);

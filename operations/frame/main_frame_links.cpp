/*
 * Adapts the main window's folder tree to the interface the source folder page reads. A null item
 * reads as kind 0, data 0 and occurrence 1. MainFrameLinks captures the frame's tree and bridge
 * when it is constructed, for a wizard to use.
 */
#include "operations/frame/main_frame_links.h"

#include <QTreeWidgetItem>

#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "app/views/view_roles.h"

QTreeWidgetItem* FrameFolderTree::GetRootItem() const { return tree_.topLevelItem(0); }

QTreeWidgetItem* FrameFolderTree::GetSelectedItem() const { return tree_.selectedItem(); }

int FrameFolderTree::GetFolderKind(const QTreeWidgetItem* item) const {
  return item ? FolderKindOf(*item) : 0;
}

qintptr FrameFolderTree::GetItemData(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kItemDataRole).value<qintptr>() : 0;
}

int FrameFolderTree::GetNameOccurrence(const QTreeWidgetItem* item) const { return item ? NameOccurrenceOf(*item) : 1; }

MainFrameLinks::MainFrameLinks(CMainFrame& frame) : tree_(frame.folderView().tree()), bridge_(frame.bridge()) {}

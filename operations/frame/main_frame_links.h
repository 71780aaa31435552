// The running main window's folder tree and bridge as a wizard opened from it is handed them.
#pragma once

#include "operations/source/main_window_links.h"

class CMainFrame;
class CQvFoldersTree;

// The main window's folder tree read as the source folder page reads it.
class FrameFolderTree : public MainFolderTree {
 public:
  explicit FrameFolderTree(CQvFoldersTree& tree) : tree_(tree) {}
  QTreeWidgetItem* GetRootItem() const override;
  QTreeWidgetItem* GetSelectedItem() const override;
  int GetFolderKind(const QTreeWidgetItem* item) const override;
  qintptr GetItemData(const QTreeWidgetItem* item) const override;
  int GetNameOccurrence(const QTreeWidgetItem* item) const override;

 private:
  CQvFoldersTree& tree_;
};

// The frame's links; they hold while this lives, so it outlives the wizard it is handed to.
class MainFrameLinks {
 public:
  explicit MainFrameLinks(CMainFrame& frame);
  MainFrameLinks(const MainFrameLinks&) = delete;
  MainFrameLinks& operator=(const MainFrameLinks&) = delete;

  MainWindowLinks Links() { return {&tree_, bridge_}; }

 private:
  FrameFolderTree tree_;
  CDlgGroupWiseData* bridge_;
};

// The running main window's folder tree and bridge as the wizards reach them, for as long as a
// wizard opened from the main window runs.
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

 private:
  CQvFoldersTree& tree_;
};

// Fills the links from the frame and puts the earlier ones back at the end.
class ScopedMainFrameLinks {
 public:
  explicit ScopedMainFrameLinks(CMainFrame& frame);
  ~ScopedMainFrameLinks();
  ScopedMainFrameLinks(const ScopedMainFrameLinks&) = delete;
  ScopedMainFrameLinks& operator=(const ScopedMainFrameLinks&) = delete;

 private:
  FrameFolderTree tree_;
  MainWindowLinks previous_;
};

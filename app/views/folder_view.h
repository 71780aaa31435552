// The left pane: the "Folder List" caption band, the tree of GroupWise mailboxes and folders,
// and the banner strip below it.
#pragma once

#include <QHash>
#include <QMenu>
#include <QTreeWidget>
#include <QWidget>
#include <unordered_map>

#include "model/helpers/folder_paths.h"

class CMainFrame;

// Tree of mailboxes: the root "GroupWise Mailbox", accounts below it, folders below those.
// Selecting a folder lists it; the context menu runs the folder commands.
class CQvFoldersTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CQvFoldersTree(CMainFrame& frame, QWidget* parent = nullptr);

  // Hands the selected item to the frame's folder selection.
  void OnSelectFolder();
  // The reader path from the account down to item, the trash by a level of its own; none given:
  // the context item.
  QString GetItemPath(QTreeWidgetItem* item = nullptr) const;
  // Runs one command of the tree's context menu (or routed to it by the frame).
  void OnContextCommand(int command);
  // Inserts a node of a folder kind below parent among its siblings sorted by text, and opens
  // the parent; the node keeps which of the siblings of its name it is (kNameOccurrenceRole).
  QTreeWidgetItem* InsertSorted(QTreeWidgetItem* parent, const QString& text, int folderKind,
                                int itemData);

  QTreeWidgetItem* selectedItem() const;
  QTreeWidgetItem* contextItem() const { return contextItem_; }
  QMenu& contextMenu() { return contextMenu_; }

  // The context menu at a position in viewport coordinates; chooser picks the command (none
  // means the menu shows on screen and the user picks).
  void OpenContextMenu(const QPoint& viewportPos);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void RunFolderWizard(int command);

  CMainFrame& frame_;
  QTreeWidgetItem* contextItem_ = nullptr;
  QMenu contextMenu_;
  // The names met among the children of each parent, since the last top item.
  std::unordered_map<const QTreeWidgetItem*, SiblingNames> siblingNames_;
};

class CQvFolderView : public QWidget {
  Q_OBJECT
 public:
  explicit CQvFolderView(CMainFrame& frame, QWidget* parent = nullptr);
  CQvFoldersTree& tree() { return *tree_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CQvFoldersTree* tree_;
  QWidget* banner_;
};

// What a wizard opened from the main window is handed of it: the folder tree that the source
// folder page copies and the folder-mapping dialog lists, and the reader bridge that the run
// pages drive.
#pragma once

#include <QtGlobal>

class CDlgGroupWiseData;
class QTreeWidgetItem;

// The main window's folder tree as the wizards read it. Its items are QTreeWidgetItems whose
// children come in the tree's own order and whose column 0 holds the text and the image.
class MainFolderTree {
 public:
  virtual ~MainFolderTree() = default;
  // The root item "GroupWise Mailbox"; none before the first tree reset.
  virtual QTreeWidgetItem* GetRootItem() const = 0;
  virtual QTreeWidgetItem* GetSelectedItem() const = 0;
  // The folder kind of the record that created the item (its icon is drawn from it).
  virtual int GetFolderKind(const QTreeWidgetItem* item) const = 0;
  // The item's data: 19 for the root, else the display code of its record (16 mailbox, 18 folder).
  virtual qintptr GetItemData(const QTreeWidgetItem* item) const = 0;
  // Which of its siblings whose names compare equal the item is, from 1, in the reader's order
  // (SiblingNames).
  virtual int GetNameOccurrence(const QTreeWidgetItem* item) const = 0;
};

// Both outlive the wizard they are handed to.
struct MainWindowLinks {
  MainFolderTree* folderTree = nullptr;
  CDlgGroupWiseData* bridge = nullptr;
};

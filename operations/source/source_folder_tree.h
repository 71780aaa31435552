// The checkbox copy of the main window's folder tree on a wizard's source folder page. It keeps
// which folders are checked, names each folder to the reader and gives each its target path
// (folder mapping applied), source path and chain of default message classes. Run pages read it
// on the user-interface thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "model/helpers/folder_paths.h"
#include "reader/protocol/folder_kind.h"

class MainFolderTree;

struct TargetFolderPath {
  QString targetPath;  // mapped names, without the mailbox level
  QString sourcePath;  // GroupWise names, without the mailbox level
  QString classChain;  // default message class of each level
  // GroupWise names as folders on disk take them, without the mailbox level; set by a run's copy
  // of the tree, which also tells apart sibling levels of one name in it and in targetPath.
  QString savedPath;
};

class CSourceFolderTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CSourceFolderTree(QWidget* parent = nullptr);

  // The main window's tree the fill copies; none leaves the copy empty.
  void SetMainTree(MainFolderTree* mainTree) { mainTree_ = mainTree; }
  // Copies the main window's tree below the top item of its selection, sorted and expanded,
  // and checks the copy of the selected folder.
  void FillFromSelectedRoot();

  // The copy of the main tree's root; none before the fill or without a main tree.
  QTreeWidgetItem* GetRootItem() const { return topLevelItem(0); }
  // The copy of the folder that was selected in the main tree when the tree was filled.
  QTreeWidgetItem* GetSelectedItem() const { return selectedItem_; }
  static bool IsChecked(const QTreeWidgetItem* item) { return item->checkState(0) == Qt::Checked; }

  // The display code of the main-tree item the item copies; 0 without one.
  int GetItemKind(const QTreeWidgetItem* item) const;
  // TRUE when any item below the item (not the item itself) is checked.
  bool HasCheckedItem(const QTreeWidgetItem* item) const;
  // The item's level of the "<<GWTAG>>" path that names a folder to the reader: its text, and
  // which of the siblings of its name it is.
  QString GetReaderLevel(const QTreeWidgetItem* item) const;
  // The item's level of a target path: its mapped text, made safe to name a folder on disk.
  QString GetTargetLevel(const QTreeWidgetItem* item) const;
  QString GetItemMessageClass(const QTreeWidgetItem* item) const;
  // The item's text, or the Outlook name mapped to it.
  QString GetMappedItemText(const QTreeWidgetItem* item) const;
  // The Outlook name mapped to a GroupWise folder name (letter case and surrounding blanks
  // ignored); empty when none is.
  QString FindMappedFolder(const QString& name) const;

  // Appends the pairs of the mapping file to the mapping lists.
  void LoadFolderMapping();
  void LoadFolderMapping(const QString& mappingFile);
  void ClearFolderMapping();
  const QStringList& GroupWiseFolders() const { return groupWiseFolders_; }
  const QStringList& OutlookFolders() const { return outlookFolders_; }

  // While set, checking an item leaves its descendants as they are.
  bool NoPropagation() const { return noPropagation_; }
  void SetNoPropagation(bool noPropagation) { noPropagation_ = noPropagation; }
  // Writes the item's check state over all its descendants.
  void PropagateCheck(QTreeWidgetItem* item);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Propagation runs once the control has toggled the check box.
  void PostPropagateCheck(QTreeWidgetItem* item);
  QTreeWidgetItem* CopyItem(const QTreeWidgetItem* mainItem, QTreeWidgetItem* parentCopy);
  void CopyTreeItems(const QTreeWidgetItem* mainItem, QTreeWidgetItem* copy);
  static void SetCheckRecursive(QTreeWidgetItem* item, Qt::CheckState state);

  QStringList groupWiseFolders_;
  QStringList outlookFolders_;
  bool noPropagation_ = true;
  MainFolderTree* mainTree_ = nullptr;
  const QTreeWidgetItem* mainSelectedItem_ = nullptr;
  QTreeWidgetItem* selectedItem_ = nullptr;
};

// TRUE when a child of the item that is a folder (kind 0, 17 or 18) is checked, or any item
// below one of its children is.
bool HasCheckedProcessableFolder(const QTreeWidgetItem* item, const CSourceFolderTree& tree);

// The default message class of a folder kind ("IPM.Appointment", "IPM.NOTE", ...).
QString GetDefaultMessageClass(int folderKind);

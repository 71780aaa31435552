/*
 * Registers three frame commands, and each one opens a modal dialog over the main frame. The
 * save-attachments wizard reads the folder tree and the bridge through the global MainWindow()
 * links. So LinkedMainWindow points those links at this frame for the wizard's lifetime and then
 * puts back the previous links. The two list dialogs take the frame directly.
 */
#include "operations/attach/frame_operations.h"

#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "app/views/operation_registry.h"
#include "app/views/view_roles.h"
#include "operations/attach/dlg_list_attachment_save.h"
#include "operations/attach/dlg_list_item_save.h"
#include "operations/attach/save_attach_sheet.h"
#include "operations/main_window_links.h"

namespace {

// The main window's folder tree as the wizards' folder page reads it.
class FrameFolderTree : public MainFolderTree {
 public:
  // Image and item data are read from column 0 under the shared view roles.
  explicit FrameFolderTree(CQvFoldersTree& tree) : tree_(tree) {}
  QTreeWidgetItem* GetRootItem() const override { return tree_.topLevelItem(0); }
  QTreeWidgetItem* GetSelectedItem() const override { return tree_.selectedItem(); }
  int GetItemImage(const QTreeWidgetItem* item) const override { return item->data(0, kImageRole).toInt(); }
  qintptr GetItemData(const QTreeWidgetItem* item) const override {
    return item->data(0, kItemDataRole).value<qintptr>();
  }

 private:
  CQvFoldersTree& tree_;
};

// The frame's tree and bridge, linked for the wizards while one of them runs.
class LinkedMainWindow {
 public:
  // The previous links are copied before they are overwritten, and the destructor writes them
  // back; copying is deleted so the restore happens only once.
  explicit LinkedMainWindow(CMainFrame& frame)
      : tree_(frame.folderView().tree()), previous_(MainWindow()) {
    MainWindow().folderTree = &tree_;
    MainWindow().bridge = frame.bridge();
  }
  ~LinkedMainWindow() { MainWindow() = previous_; }
  LinkedMainWindow(const LinkedMainWindow&) = delete;
  LinkedMainWindow& operator=(const LinkedMainWindow&) = delete;

 private:
  // The links point at this member, so the pointer stays valid until the destructor restores the
  // previous links.
  FrameFolderTree tree_;
  MainWindowLinks previous_;
};

}  // namespace

void RegisterFrameOperations() {
  RegisterOperation(cmd::kSaveFolderAttachments, [](CMainFrame& frame) {
    // links is declared before sheet, so the sheet is destroyed first and the links are restored
    // after it.
    LinkedMainWindow links(frame);
    CSaveAttachSheet sheet;
    sheet.exec();
  });
  RegisterOperation(cmd::kSaveListItems, [](CMainFrame& frame) {
    CDlgListItemSave dialog(frame, &frame);
    dialog.exec();
  });
  RegisterOperation(cmd::kSaveListAttachments, [](CMainFrame& frame) {
    CDlgListAttachmentSave dialog(frame, &frame);
    dialog.exec();
  });
}

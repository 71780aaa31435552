#include "operations/attach/frame_operations.h"

#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/views/operation_registry.h"
#include "operations/attach/dlg_list_attachment_save.h"
#include "operations/attach/dlg_list_item_save.h"

void RegisterFrameOperations() {
  RegisterOperation(cmd::kSaveListItems, [](CMainFrame& frame) {
    CDlgListItemSave dialog(frame, &frame);
    dialog.exec();
  });
  RegisterOperation(cmd::kSaveListAttachments, [](CMainFrame& frame) {
    CDlgListAttachmentSave dialog(frame, &frame);
    dialog.exec();
  });
}

/*
 * Registers the main window's wizard and list-save commands. The PST and live export commands come
 * through their own registration functions, and three wizards and two dialogs are registered
 * inline here. Each wizard lambda builds the frame's links and then a fresh sheet, so the links
 * outlive the sheet, and runs the sheet modally over the frame. The list-save dialogs run with a
 * plain exec.
 */
#include "operations/frame/frame_operations.h"

#include "app/application/tidemark_app.h"
#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/views/operation_registry.h"
#include "operations/attach/dlg_list_attachment_save.h"
#include "operations/attach/save_attach_sheet.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/frame_wizard.h"
#include "operations/frame/live_export_operation.h"
#include "operations/frame/main_frame_links.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_status_page.h"
#include "operations/save/dlg_list_item_save.h"
#include "operations/save/save_sheet.h"
#include "operations/save/save_status_page.h"

void RegisterFrameOperations() {
  RegisterExportOperations();
  // Registers the live session and the profile manager as well, which the wizards below use.
  RegisterLiveExportOperations();
  RegisterOperation(cmd::kExportMultipleMailboxes, [](CMainFrame& frame) {
    MainFrameLinks links(frame);
    // Only the sheets whose status pages build output are handed the application's builder.
    CExportMultipleMailboxInLiveSheet sheet;
    sheet.StatusPage()->SetBuilder(&frame.app().builder());
    RunWizardOverFrame(frame, links, sheet);
  });
  RegisterOperation(cmd::kSaveFolderItems, [](CMainFrame& frame) {
    MainFrameLinks links(frame);
    CSaveSheet sheet;
    sheet.StatusPage()->SetBuilder(&frame.app().builder());
    RunWizardOverFrame(frame, links, sheet);
  });
  RegisterOperation(cmd::kSaveFolderAttachments, [](CMainFrame& frame) {
    MainFrameLinks links(frame);
    // This sheet's status page is given no builder.
    CSaveAttachSheet sheet;
    RunWizardOverFrame(frame, links, sheet);
  });
  RegisterOperation(cmd::kSaveListItems, [](CMainFrame& frame) {
    // Runs through the dialog's own exec rather than RunWizardOverFrame, so the frame's
    // modal-operation calls are not made for it.
    CDlgListItemSave dialog(frame, &frame);
    dialog.exec();
  });
  RegisterOperation(cmd::kSaveListAttachments, [](CMainFrame& frame) {
    CDlgListAttachmentSave dialog(frame, &frame);
    dialog.exec();
  });
}

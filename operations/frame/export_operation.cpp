/*
 * Registers the PST export wizard under two commands and runs it. Each run builds a sheet on the
 * stack, gives its status page the application's builder and a PST target made from the sheet's
 * window id, then runs the sheet modally over the frame.
 */
#include "operations/frame/export_operation.h"

#include "app/application/tidemark_app.h"
#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/views/operation_registry.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/pst_session_target.h"
#include "operations/frame/frame_wizard.h"
#include "operations/frame/main_frame_links.h"
#include "operations/source/source_folder_page.h"
#include "platform/outlook/register.h"

void RegisterExportOperations() {
  // The PST target session creates its session through the Outlook object model's ProgID.
  outlook::Register();
  // Both commands open the same wizard; nothing passed to the run tells them apart.
  for (int command : {cmd::kExportToPst, cmd::kExportAccountToPst}) RegisterOperation(command, RunExportToPstWizard);
}

void RunExportToPstWizard(CMainFrame& frame) {
  // Declared before the sheet, so it is destroyed after the sheet.
  MainFrameLinks links(frame);
  CExportSheet sheet;
  sheet.StatusPage()->SetBuilder(&frame.app().builder());
  sheet.StatusPage()->SetPstTarget(std::make_unique<PstSessionTarget>(sheet.winId()));
  RunWizardOverFrame(frame, links, sheet);
}

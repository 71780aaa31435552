/*
 * Runs a wizard sheet application-modal over the main window, with its exec placed between the
 * frame's begin and end modal-operation calls so the frame stays disabled for the whole run.
 */
#include "operations/frame/frame_wizard.h"

#include "app/frame/main_frame.h"
#include "operations/frame/main_frame_links.h"
#include "operations/run/run_sheet.h"

void RunWizardOverFrame(CMainFrame& frame, MainFrameLinks& links, CRunSheet& sheet) {
  sheet.SetMainWindow(links.Links());
  sheet.OpenOver(&frame);
  sheet.setWindowModality(Qt::ApplicationModal);
  frame.BeginModalOperation();
  sheet.exec();
  frame.EndModalOperation();
}

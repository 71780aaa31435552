/*
 * Registers three live Exchange export commands from one table, each bound to a target kind, and
 * runs the live export wizard for a kind. A run finds the kind's caption in the same table, builds
 * the sheet with it, sets the kind, hands the status page the application's builder, and runs the
 * sheet modally over the frame with the frame's links.
 */
#include "operations/frame/live_export_operation.h"

#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/application/tidemark_app.h"
#include "app/views/operation_registry.h"
#include "operations/live/live_export_sheet.h"
#include "operations/live/live_status_page.h"
#include "operations/frame/frame_wizard.h"
#include "operations/frame/main_frame_links.h"
#include "operations/source/source_folder_page.h"
#include "platform/outlook/register.h"
#include "platform/profman/register.h"
#include "targets/live_exchange_session.h"

namespace {

// One table row: the command, the caption the sheet is constructed with, and the target kind that
// the wizard is set to and that finds the caption again.
struct LiveExportCommand {
  int command;
  const char* caption;
  int targetKind;
};

// The second caption is cut short; the window title replaces it once the sheet is shown.
constexpr LiveExportCommand kCommands[] = {
    {cmd::kExportToLiveMailbox, "Export In Live Exchange", CLiveExchangeSession::kExchangeMailbox},
    {cmd::kExportToPublicFolder, "Export In Live Exchange Public Folde", CLiveExchangeSession::kExchangePublicFolders},
    {cmd::kExportToArchive, "Export In Live Exchange Archive", CLiveExchangeSession::kExchangeArchive},
};

}  // namespace

void RegisterLiveExportOperations() {
  // Sessions and profiles are reached through their ProgIDs.
  outlook::Register();
  profman::Register();
  for (const LiveExportCommand& entry : kCommands) {
    // The kind is copied into the lambda, so the registered callback depends only on that int.
    const int kind = entry.targetKind;
    RegisterOperation(entry.command, [kind](CMainFrame& frame) { RunLiveExportWizard(frame, kind); });
  }
}

void RunLiveExportWizard(CMainFrame& frame, int targetKind) {
  // With no matching row the caption stays empty; if two rows shared a kind, the later row's
  // caption would win.
  QString caption;
  for (const LiveExportCommand& entry : kCommands)
    if (entry.targetKind == targetKind) caption = QString::fromUtf8(entry.caption);
  MainFrameLinks links(frame);
  CExportInLiveExchangeSheet sheet(caption);
  sheet.SetTargetKind(targetKind);
  sheet.StatusPage()->SetBuilder(&frame.app().builder());
  RunWizardOverFrame(frame, links, sheet);
}

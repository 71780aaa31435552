/*
 * Assembles the live-export wizard from four pages in order: source folders, the filter in export
 * mode, the live target page and the run status page. The sheet keeps pointers to the last two, so
 * the status page can reach the target page's session and closing can stop the run before that
 * session is logged off.
 */
#include "operations/live/live_export_sheet.h"

#include "operations/live/live_status_page.h"
#include "operations/live/live_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

CExportInLiveExchangeSheet::CExportInLiveExchangeSheet(const QString& caption)
    : CRunSheet(caption),
      targetPage_(new CExportInLiveExchangeTargetPage),
      statusPage_(new CExportInLiveExchangeStatusPage) {
  AddFolderPage(new CSourceFolderPage);
  AddFilterPage(new CSourceFilterPage(CSourceFilterPage::kExportMode));
  AddPage(targetPage_);
  AddPage(statusPage_);
}

void CExportInLiveExchangeSheet::OnInitDialog() {
  // A kind outside 1 to 3 matches no case and leaves the caption given to the constructor.
  switch (targetKind_) {
    case 1: setWindowTitle(QStringLiteral("Export Item in Live Exchange Mailbox")); break;
    case 2: setWindowTitle(QStringLiteral("Export Item in Live Exchange Public Folder")); break;
    case 3: setWindowTitle(QStringLiteral("Export Item in Live Exchange Archive Mailbox")); break;
  }
}

void CExportInLiveExchangeSheet::done(int result) {
  // The run borrows the session: it ends before the session does.
  statusPage_->StopWorker();
  targetPage_->LogoffSession();
  CRunSheet::done(result);
}

#include "operations/live/live_export_sheet.h"

#include "operations/live/live_status_page.h"
#include "operations/live/live_target_page.h"
#include "operations/source_filter_page.h"
#include "operations/source_folder_page.h"

CExportInLiveExchangeSheet::CExportInLiveExchangeSheet(const QString& caption)
    : CRunSheet(caption),
      folderPage_(new CSourceFolderPage),
      targetPage_(new CExportInLiveExchangeTargetPage),
      filterPage_(new CSourceFilterPage(CSourceFilterPage::kExportMode)),
      statusPage_(new CExportInLiveExchangeStatusPage) {
  AddPage(folderPage_);
  AddPage(filterPage_);
  AddPage(targetPage_);
  AddPage(statusPage_);
}

void CExportInLiveExchangeSheet::OnInitDialog() {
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

/*
 * Builds the save-items wizard: a source folder page, a filter page in save mode, then the target
 * and status pages, which the sheet keeps pointers to for later lookup.
 */
#include "operations/save/save_sheet.h"

#include "operations/save/save_status_page.h"
#include "operations/save/save_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

CSaveSheet::CSaveSheet()
    : CRunSheet(QStringLiteral("Save Items in Disk")),
      targetPage_(new CSaveTargetPage),
      statusPage_(new CSaveStatusPage) {
  AddFolderPage(new CSourceFolderPage);
  AddFilterPage(new CSourceFilterPage(CSourceFilterPage::kSaveMode));
  AddPage(targetPage_);
  AddPage(statusPage_);
}

void CSaveSheet::OnInitDialog() { setWindowTitle(QStringLiteral("Save Items in Disk")); }

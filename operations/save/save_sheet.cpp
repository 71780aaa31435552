#include "operations/save/save_sheet.h"

#include "operations/save/save_status_page.h"
#include "operations/save/save_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

CSaveSheet::CSaveSheet()
    : CRunSheet(QStringLiteral("Save Items in Disk")),
      folderPage_(new CSourceFolderPage),
      filterPage_(new CSourceFilterPage(CSourceFilterPage::kSaveMode)),
      targetPage_(new CSaveTargetPage),
      statusPage_(new CSaveStatusPage) {
  AddPage(folderPage_);
  AddPage(filterPage_);
  AddPage(targetPage_);
  AddPage(statusPage_);
}

void CSaveSheet::OnInitDialog() { setWindowTitle(QStringLiteral("Save Items in Disk")); }

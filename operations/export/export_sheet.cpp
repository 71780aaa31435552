#include "operations/export/export_sheet.h"

#include "operations/export/export_status_page.h"
#include "operations/export/export_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

CExportSheet::CExportSheet()
    : CRunSheet(QStringLiteral("Export PST Files")),
      folderPage_(new CSourceFolderPage),
      targetPage_(new CExportTargetPage),
      filterPage_(new CSourceFilterPage(CSourceFilterPage::kExportMode)),
      statusPage_(new CExportStatusPage) {
  AddPage(folderPage_);
  AddPage(filterPage_);
  AddPage(targetPage_);
  AddPage(statusPage_);
}

void CExportSheet::OnInitDialog() { setWindowTitle(QStringLiteral("Export Item in PST")); }

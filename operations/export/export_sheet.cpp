/*
 * Builds the export wizard from four pages in order: source folders, the filter in export mode,
 * the target page and the run page. It keeps the last two so the run page can read the target
 * choices.
 */
#include "operations/export/export_sheet.h"

#include "operations/export/export_status_page.h"
#include "operations/export/export_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

CExportSheet::CExportSheet()
    : CRunSheet(QStringLiteral("Export PST Files")),
      targetPage_(new CExportTargetPage),
      statusPage_(new CExportStatusPage) {
  AddFolderPage(new CSourceFolderPage);
  AddFilterPage(new CSourceFilterPage(CSourceFilterPage::kExportMode));
  AddPage(targetPage_);
  AddPage(statusPage_);
}

void CExportSheet::OnInitDialog() { setWindowTitle(QStringLiteral("Export Item in PST")); }

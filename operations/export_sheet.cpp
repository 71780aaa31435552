/*
 * Builds the export-to-PST wizard from three pages shown as folders, filter, then target. When the
 * dialog initialises, the window title replaces the caption given at construction.
 */
#include "operations/export_sheet.h"

#include "operations/export_target_page.h"
#include "operations/source_filter_page.h"
#include "operations/source_folder_page.h"

CExportSheet::CExportSheet()
    : ui::WizardSheet(QStringLiteral("Export PST Files")),
      folderPage_(new CSourceFolderPage),
      targetPage_(new CExportTargetPage),
      filterPage_(new CSourceFilterPage(CSourceFilterPage::kExportMode)) {
  AddPage(folderPage_);
  AddPage(filterPage_);
  AddPage(targetPage_);
}

void CExportSheet::OnInitDialog() { setWindowTitle(QStringLiteral("Export Item in PST")); }

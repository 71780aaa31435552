/*
 * Builds the save-attachments wizard from four pages in order: source folders, the filter in save
 * mode, target and status. The last two are kept so the status page can read the target through
 * the sheet.
 */
#include "operations/attach/save_attach_sheet.h"

#include "operations/attach/save_attach_status_page.h"
#include "operations/attach/save_attach_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

CSaveAttachSheet::CSaveAttachSheet()
    : CRunSheet(QStringLiteral("Save Attachment in Disk")),
      targetPage_(new CSaveAttachTargetPage),
      statusPage_(new CSaveAttachStatusPage) {
  AddFolderPage(new CSourceFolderPage);
  AddFilterPage(new CSourceFilterPage(CSourceFilterPage::kSaveMode));
  AddPage(targetPage_);
  AddPage(statusPage_);
}

// The title is set again on init, to the same text as the constructor's.
void CSaveAttachSheet::OnInitDialog() { setWindowTitle(QStringLiteral("Save Attachment in Disk")); }

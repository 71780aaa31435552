#include "operations/attach/save_attach_sheet.h"

#include "operations/attach/save_attach_status_page.h"
#include "operations/attach/save_attach_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

CSaveAttachSheet::CSaveAttachSheet()
    : CRunSheet(QStringLiteral("Save Attachment in Disk")),
      folderPage_(new CSourceFolderPage),
      filterPage_(new CSourceFilterPage(CSourceFilterPage::kSaveMode)),
      targetPage_(new CSaveAttachTargetPage),
      statusPage_(new CSaveAttachStatusPage) {
  AddPage(folderPage_);
  AddPage(filterPage_);
  AddPage(targetPage_);
  AddPage(statusPage_);
}

void CSaveAttachSheet::OnInitDialog() { setWindowTitle(QStringLiteral("Save Attachment in Disk")); }

#include "operations/multi/multi_sheet.h"

#include "operations/multi/multi_mapping_page.h"
#include "operations/multi/multi_profile_page.h"
#include "operations/multi/multi_status_page.h"
#include "operations/multi/multi_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"

namespace {
const QString kCaption = QStringLiteral("Export Multiple Mailbox in Live Exchange");
}

CExportMultipleMailboxInLiveSheet::CExportMultipleMailboxInLiveSheet(const QString& adsiLibraryPath, QWidget* parent)
    : CRunSheet(kCaption, parent),
      folderPage_(new CSourceFolderPage),
      targetPage_(new CExportMultipleMailboxInLiveTargetPage(adsiLibraryPath)),
      profilePage_(new CExportMultipleMailboxInLiveProfilePage),
      mappingPage_(new CExportMultipleMailboxInLiveMappingPage),
      filterPage_(new CSourceFilterPage(CSourceFilterPage::kExportMode)),
      statusPage_(new CExportMultipleMailboxInLiveStatusPage) {
  AddPage(folderPage_);
  AddPage(targetPage_);
  AddPage(profilePage_);
  AddPage(mappingPage_);
  AddPage(filterPage_);
  AddPage(statusPage_);
}

void CExportMultipleMailboxInLiveSheet::OnInitDialog() { setWindowTitle(kCaption); }

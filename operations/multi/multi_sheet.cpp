/*
 * Builds the multiple-mailbox wizard sheet and the lookups its pages use to reach one another. The
 * constructor creates the target, profile, mapping and status pages and keeps pointers to them. It
 * adds them, with a folder page and a filter page, in the fixed order that the position constants
 * in multi_sheet_pages.h mirror. Each ...Of function reads the page's sheet as this sheet type and
 * returns the matching page from it.
 */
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
      targetPage_(new CExportMultipleMailboxInLiveTargetPage(adsiLibraryPath)),
      profilePage_(new CExportMultipleMailboxInLiveProfilePage),
      mappingPage_(new CExportMultipleMailboxInLiveMappingPage),
      statusPage_(new CExportMultipleMailboxInLiveStatusPage) {
  // The order of these six calls sets each page's position: folder 0, target 1, profile 2, mapping
  // 3, filter 4, status 5. Reordering them would shift the positions the tests step through.
  AddFolderPage(new CSourceFolderPage);
  AddPage(targetPage_);
  AddPage(profilePage_);
  AddPage(mappingPage_);
  AddFilterPage(new CSourceFilterPage(CSourceFilterPage::kExportMode));
  AddPage(statusPage_);
}

// The caption is already passed to CRunSheet in the constructor; it is set again here once the
// dialog is set up.
void CExportMultipleMailboxInLiveSheet::OnInitDialog() { setWindowTitle(kCaption); }

CSourceFolderPage* FolderPageOf(const ui::WizardPage& page) {
  // When the page's sheet is not of this type, the result is nullptr rather than a page of some
  // other sheet.
  auto* sheet = page.SheetAs<CExportMultipleMailboxInLiveSheet>();
  return sheet ? sheet->FolderPage() : nullptr;
}

CExportMultipleMailboxInLiveTargetPage* TargetPageOf(const ui::WizardPage& page) {
  auto* sheet = page.SheetAs<CExportMultipleMailboxInLiveSheet>();
  return sheet ? sheet->TargetPage() : nullptr;
}

CExportMultipleMailboxInLiveProfilePage* ProfilePageOf(const ui::WizardPage& page) {
  auto* sheet = page.SheetAs<CExportMultipleMailboxInLiveSheet>();
  return sheet ? sheet->ProfilePage() : nullptr;
}

CExportMultipleMailboxInLiveMappingPage* MappingPageOf(const ui::WizardPage& page) {
  auto* sheet = page.SheetAs<CExportMultipleMailboxInLiveSheet>();
  return sheet ? sheet->MappingPage() : nullptr;
}

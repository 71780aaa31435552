// The multiple-mailbox wizard: source folders, where the targets are listed from, the logon (on
// the directory-service path), the mapping of source to target mailboxes, the filter and the run.
#pragma once

#include <QString>

#include "operations/run/run_sheet.h"
#include "platform/ui/wizard_sheet.h"

class CExportMultipleMailboxInLiveTargetPage;
class CExportMultipleMailboxInLiveProfilePage;
class CExportMultipleMailboxInLiveMappingPage;
class CExportMultipleMailboxInLiveStatusPage;

class CExportMultipleMailboxInLiveSheet : public CRunSheet {
  Q_OBJECT

 public:
  // The directory-service library is loaded from the program folder, or from the path given.
  explicit CExportMultipleMailboxInLiveSheet(const QString& adsiLibraryPath = QString(), QWidget* parent = nullptr);

  CExportMultipleMailboxInLiveTargetPage* TargetPage() const { return targetPage_; }
  CExportMultipleMailboxInLiveProfilePage* ProfilePage() const { return profilePage_; }
  CExportMultipleMailboxInLiveMappingPage* MappingPage() const { return mappingPage_; }
  CExportMultipleMailboxInLiveStatusPage* StatusPage() const { return statusPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CExportMultipleMailboxInLiveTargetPage* targetPage_;
  CExportMultipleMailboxInLiveProfilePage* profilePage_;
  CExportMultipleMailboxInLiveMappingPage* mappingPage_;
  CExportMultipleMailboxInLiveStatusPage* statusPage_;
};

// How the sheet's pages reach each other: the page of that kind in the sheet that holds page;
// none outside a multiple-mailbox sheet.
CSourceFolderPage* FolderPageOf(const ui::WizardPage& page);
CExportMultipleMailboxInLiveTargetPage* TargetPageOf(const ui::WizardPage& page);
CExportMultipleMailboxInLiveProfilePage* ProfilePageOf(const ui::WizardPage& page);
CExportMultipleMailboxInLiveMappingPage* MappingPageOf(const ui::WizardPage& page);

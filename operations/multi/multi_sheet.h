// The multiple-mailbox wizard: source folders, where the targets are listed from, the logon (on
// the directory-service path), the mapping of source to target mailboxes, the filter and the run.
#pragma once

#include <QString>

#include "operations/run/run_sheet.h"

class CSourceFolderPage;
class CExportMultipleMailboxInLiveTargetPage;
class CExportMultipleMailboxInLiveProfilePage;
class CExportMultipleMailboxInLiveMappingPage;
class CSourceFilterPage;
class CExportMultipleMailboxInLiveStatusPage;

class CExportMultipleMailboxInLiveSheet : public CRunSheet {
  Q_OBJECT

 public:
  // The directory-service library is loaded from the program folder, or from the path given.
  explicit CExportMultipleMailboxInLiveSheet(const QString& adsiLibraryPath = QString(), QWidget* parent = nullptr);

  CSourceFolderPage* FolderPage() const { return folderPage_; }
  CExportMultipleMailboxInLiveTargetPage* TargetPage() const { return targetPage_; }
  CExportMultipleMailboxInLiveProfilePage* ProfilePage() const { return profilePage_; }
  CExportMultipleMailboxInLiveMappingPage* MappingPage() const { return mappingPage_; }
  CSourceFilterPage* FilterPage() const { return filterPage_; }
  CExportMultipleMailboxInLiveStatusPage* StatusPage() const { return statusPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CSourceFolderPage* folderPage_;
  CExportMultipleMailboxInLiveTargetPage* targetPage_;
  CExportMultipleMailboxInLiveProfilePage* profilePage_;
  CExportMultipleMailboxInLiveMappingPage* mappingPage_;
  CSourceFilterPage* filterPage_;
  CExportMultipleMailboxInLiveStatusPage* statusPage_;
};

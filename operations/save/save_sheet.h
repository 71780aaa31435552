// The save-items wizard: source folders, filter, target folder and file type, and the run that
// saves the items.
#pragma once

#include "operations/run/run_sheet.h"

class CSourceFolderPage;
class CSourceFilterPage;
class CSaveTargetPage;
class CSaveStatusPage;

class CSaveSheet : public CRunSheet {
  Q_OBJECT

 public:
  CSaveSheet();

  CSourceFolderPage* FolderPage() const { return folderPage_; }
  CSourceFilterPage* FilterPage() const { return filterPage_; }
  CSaveTargetPage* TargetPage() const { return targetPage_; }
  CSaveStatusPage* StatusPage() const { return statusPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CSourceFolderPage* folderPage_;
  CSourceFilterPage* filterPage_;
  CSaveTargetPage* targetPage_;
  CSaveStatusPage* statusPage_;
};

// The export-to-PST wizard: source folders, filter, target files and the run.
#pragma once

#include "operations/run/run_sheet.h"

class CSourceFolderPage;
class CSourceFilterPage;
class CExportTargetPage;
class CExportStatusPage;

class CExportSheet : public CRunSheet {
  Q_OBJECT

 public:
  CExportSheet();

  CSourceFolderPage* FolderPage() const { return folderPage_; }
  CExportTargetPage* TargetPage() const { return targetPage_; }
  CSourceFilterPage* FilterPage() const { return filterPage_; }
  CExportStatusPage* StatusPage() const { return statusPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CSourceFolderPage* folderPage_;
  CExportTargetPage* targetPage_;
  CSourceFilterPage* filterPage_;
  CExportStatusPage* statusPage_;
};

// The export-to-PST wizard: source folders, filter, target files and the run.
#pragma once

#include "operations/run/run_sheet.h"

class CExportTargetPage;
class CExportStatusPage;

class CExportSheet : public CRunSheet {
  Q_OBJECT

 public:
  CExportSheet();

  CExportTargetPage* TargetPage() const { return targetPage_; }
  CExportStatusPage* StatusPage() const { return statusPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CExportTargetPage* targetPage_;
  CExportStatusPage* statusPage_;
};

// The save-items wizard: source folders, filter, target folder and file type, and the run that
// saves the items.
#pragma once

#include "operations/run/run_sheet.h"

class CSaveTargetPage;
class CSaveStatusPage;

class CSaveSheet : public CRunSheet {
  Q_OBJECT

 public:
  CSaveSheet();

  CSaveTargetPage* TargetPage() const { return targetPage_; }
  CSaveStatusPage* StatusPage() const { return statusPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CSaveTargetPage* targetPage_;
  CSaveStatusPage* statusPage_;
};

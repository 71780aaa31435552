// The save-attachments wizard: source folders, filter, target folder and the run that copies the
// attachment files of the checked folders' items.
#pragma once

#include "operations/run/run_sheet.h"

class CSaveAttachTargetPage;
class CSaveAttachStatusPage;

class CSaveAttachSheet : public CRunSheet {
  Q_OBJECT

 public:
  CSaveAttachSheet();

  CSaveAttachTargetPage* TargetPage() const { return targetPage_; }
  CSaveAttachStatusPage* StatusPage() const { return statusPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CSaveAttachTargetPage* targetPage_;
  CSaveAttachStatusPage* statusPage_;
};

// The live-export wizard: source folders, filter, the live target and the run.
#pragma once

#include "operations/run/run_sheet.h"

class CExportInLiveExchangeTargetPage;
class CExportInLiveExchangeStatusPage;

class CExportInLiveExchangeSheet : public CRunSheet {
  Q_OBJECT

 public:
  explicit CExportInLiveExchangeSheet(const QString& caption);

  // Which store the commands open the wizard for (the session's target kinds 1 to 3); set before
  // the sheet is shown. It names the window and preselects the target page's "Export In".
  int TargetKind() const { return targetKind_; }
  void SetTargetKind(int kind) { targetKind_ = kind; }

  CExportInLiveExchangeTargetPage* TargetPage() const { return targetPage_; }
  CExportInLiveExchangeStatusPage* StatusPage() const { return statusPage_; }

  // Once the sheet has closed, no session stays logged on behind it.
  void done(int result) override;

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CExportInLiveExchangeTargetPage* targetPage_;
  CExportInLiveExchangeStatusPage* statusPage_;
  int targetKind_ = 1;
};

// A wizard sheet whose last page is a run page: while the run goes on, Cancel reads "Stop" and it,
// the close box and Escape ask before they stop the run; the sheet closes only once it is over.
#pragma once

#include "platform/ui/wizard_sheet.h"

class CRunStatusPage;

class CRunSheet : public ui::WizardSheet {
  Q_OBJECT

 public:
  explicit CRunSheet(const QString& caption, QWidget* parent = nullptr);
  // Stops the run pages' workers while the pages are whole.
  ~CRunSheet() override;

  // TRUE lets the sheet cancel or close: the run page is not active or its run is over.
  // Otherwise asks "Do you want to stop process?" and, on Yes, stops the run; the sheet stays.
  bool ConfirmStop();

  // Cancel, the close box and Escape.
  void reject() override;

 private:
  CRunStatusPage* ActiveRunPage() const;
};

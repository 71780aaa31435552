// The save-items wizard's page that chooses the target folder, the folder hierarchy and the
// file type of the saved items.
#pragma once

#include "platform/ui/wizard_sheet.h"

class CSaveTargetGroup;

class CSaveTargetPage : public ui::WizardPage {
  Q_OBJECT

 public:
  explicit CSaveTargetPage(QWidget* parent = nullptr);

  // What the run page reads when it becomes active.
  CSaveTargetGroup& Group() const { return *group_; }

  void OnInitDialog() override;
  // Stays until a target folder is chosen.
  int OnWizardNext() override;

 private:
  CSaveTargetGroup* group_;
};

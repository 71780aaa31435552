// The save-attachments wizard's page that chooses the target folder and the folder hierarchy,
// with a folder level per item subject when asked for.
#pragma once

#include "operations/attach/save_attachments_run.h"
#include "platform/ui/wizard_sheet.h"

class CSaveTargetGroup;

class CSaveAttachTargetPage : public ui::WizardPage {
  Q_OBJECT

 public:
  explicit CSaveAttachTargetPage(QWidget* parent = nullptr);

  // What the run page reads when it becomes active.
  SaveAttachTarget Target() const;

  void OnInitDialog() override;
  // Stays until a target folder is chosen.
  int OnWizardNext() override;

 private:
  CSaveTargetGroup* group_;
};

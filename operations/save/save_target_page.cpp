/*
 * Wraps the shared target group, completed by the .MSG/.EML save type, as a wizard page that
 * initialises the group and refuses Next without a folder.
 */
#include "operations/save/save_target_page.h"

#include <QVBoxLayout>

#include "operations/save/save_target_group.h"
#include "operations/source/message_box.h"

CSaveTargetPage::CSaveTargetPage(QWidget* parent)
    : ui::WizardPage(parent), group_(new CSaveTargetGroup({SaveTargetGroupOptions::kSaveType}, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group_);
}

void CSaveTargetPage::OnInitDialog() { group_->OnInitGroup(); }

int CSaveTargetPage::OnWizardNext() {
  // Controls are read into the members first; otherwise TargetFolder would still hold what
  // OnInitGroup put there.
  group_->UpdateData(true);
  if (group_->TargetFolder().isEmpty()) {
    ShowMessage(this, QStringLiteral("Please select the folder path to save file."));
    return ui::kWizardStay;
  }
  return 0;
}

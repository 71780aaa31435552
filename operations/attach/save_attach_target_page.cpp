/*
 * Lets the user choose the target folder and hierarchy for the save-attachments wizard by using a
 * shared target group with the By Subject name option turned on. Next is refused until a folder is
 * chosen, and Target hands the group's values to the status page.
 */
#include "operations/attach/save_attach_target_page.h"

#include <QVBoxLayout>

#include "operations/save/save_target_group.h"
#include "operations/source/message_box.h"

namespace {

// Turns on the by-subject option and sets the group's button and check texts.
SaveTargetGroupOptions AttachmentGroupOptions() {
  SaveTargetGroupOptions options;
  options.extra = SaveTargetGroupOptions::kBySubjectName;
  options.browseText = QStringLiteral("Brose..");
  options.bySubjectText = QStringLiteral("By Subject name");
  return options;
}

}  // namespace

CSaveAttachTargetPage::CSaveAttachTargetPage(QWidget* parent)
    : ui::WizardPage(parent), group_(new CSaveTargetGroup(AttachmentGroupOptions(), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group_);
}

void CSaveAttachTargetPage::OnInitDialog() { group_->OnInitGroup(); }

// kWizardStay keeps the wizard on this page; 0 lets it go on.
int CSaveAttachTargetPage::OnWizardNext() {
  group_->UpdateData(true);
  if (group_->TargetFolder().isEmpty()) {
    ShowMessage(this, QStringLiteral("Please select the folder path to save file."));
    return ui::kWizardStay;
  }
  return 0;
}

SaveAttachTarget CSaveAttachTargetPage::Target() const {
  // Aggregate initialisation, so these values must follow the order of SaveAttachTarget's members.
  return {group_->TargetFolder(), group_->ByFolderName(), group_->ByMessageDate(), group_->DateFormat(),
          group_->BySubjectName()};
}

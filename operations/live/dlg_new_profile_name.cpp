/*
 * Builds a modal form with one name edit and OK/Cancel, and overrides accept so that OK closes the
 * dialog only for a usable name. The duplicate check reads the profile list at the moment OK is
 * pressed, so a profile created meanwhile is still refused.
 */
#include "operations/live/dlg_new_profile_name.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "operations/live/profile_list.h"
#include "operations/message_box.h"

CDlgNewProfileName::CDlgNewProfileName(QWidget* parent) : QDialog(parent), nameEdit_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Profile Name"));
  nameEdit_->setObjectName(kNameEditName);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Profile Name"), nameEdit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgNewProfileName::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgNewProfileName::reject);
}

void CDlgNewProfileName::accept() {
  // Trimming first and writing the result back means the user sees exactly the name that was
  // checked, e.g. "  Work " is shown and kept as "Work".
  profileName_ = nameEdit_->text().trimmed();
  nameEdit_->setText(profileName_);
  if (profileName_.isEmpty()) {
    ShowMessage(this, QStringLiteral("Please Enter Profile Name"));
    return;
  }
  // The profiles are listed afresh on each OK; when listing fails the list comes back empty, so
  // any non-empty name passes.
  for (const QString& existing : ListProfileNames().names) {
    if (existing.compare(profileName_, Qt::CaseInsensitive) == 0) {
      ShowMessage(this, QStringLiteral("Profile Name Exist"));
      return;
    }
  }
  // Reached only when both checks pass; an earlier return leaves the dialog open with profileName_
  // holding the refused text.
  QDialog::accept();
}

/*
 * Builds the target options panel for the save dialogs and pages: a read-only target folder with
 * Browse, an optional save-type choice or by-subject checkbox, and the folder-hierarchy checkboxes
 * with a date format list and a sample. UpdateData moves values between the widgets and plain
 * members: true reads the widgets and false writes them back. OnInitGroup fills the date format
 * list and records the time that the sample is formatted with, so the list and sample are empty
 * until it runs.
 */
#include "operations/save/save_target_group.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "operations/save/date_pattern.h"
#include "platform/ui/dialog_service.h"

namespace {

// The names "ctl<id>" let owners find these controls with findChild.
template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(QStringLiteral("ctl%1").arg(id));
  return widget;
}

// Read-only: the target path changes only through Browse, and the sample only through a format
// change.
QLineEdit* ReadOnlyEdit(int id, QWidget* parent) {
  auto* edit = Named(new QLineEdit(parent), id);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

// Built on the first call; the first entry is the default that OnInitGroup selects.
const QStringList& CSaveTargetGroup::DateFormats() {
  static const QStringList formats = {
      QStringLiteral("%d-%m-%y"),      QStringLiteral("%d-%m-%Y"),      QStringLiteral("%m-%d-%y"),
      QStringLiteral("%m-%d-%Y"),      QStringLiteral("%A, %B %d, %Y"), QStringLiteral("%A, %B %d, %y"),
  };
  return formats;
}

CSaveTargetGroup::CSaveTargetGroup(const SaveTargetGroupOptions& options, QWidget* parent)
    : QWidget(parent),
      targetEdit_(ReadOnlyEdit(1125, this)),
      browseButton_(Named(new QPushButton(options.browseText, this), 1126)),
      byFolderNameCheck_(Named(new QCheckBox(QStringLiteral("By Folder Name"), this), 1128)),
      byMessageDateCheck_(Named(new QCheckBox(QStringLiteral("By Message Date"), this), 1129)),
      dateFormatList_(Named(new QComboBox(this), 1130)),
      sampleEdit_(ReadOnlyEdit(1131, this)) {
  auto* targetBox = new QGroupBox(QStringLiteral("Select Target"), this);
  auto* target = new QHBoxLayout(targetBox);
  target->addWidget(targetEdit_, 1);
  target->addWidget(browseButton_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(targetBox);

  // Each options value builds at most one extra, either this radio pair or the subject checkbox
  // below; UpdateData checks that each exists before using it.
  if (options.extra == SaveTargetGroupOptions::kSaveType) {
    auto* typeBox = new QGroupBox(QStringLiteral("Save Type"), this);
    msgRadio_ = Named(new QRadioButton(QStringLiteral(".MSG"), typeBox), 1163);
    emlRadio_ = Named(new QRadioButton(QStringLiteral(".EML"), typeBox), 1164);
    auto* types = new QHBoxLayout(typeBox);
    types->addWidget(msgRadio_);
    types->addWidget(emlRadio_);
    types->addStretch();
    // The group makes the two radios exclusive and gives them the save-type ids.
    auto* group = new QButtonGroup(this);
    group->addButton(msgRadio_, kSaveTypeMsg);
    group->addButton(emlRadio_, kSaveTypeEml);
    layout->addWidget(typeBox);
  }

  auto* hierarchyBox = new QGroupBox(QStringLiteral("Create Folder Hierarchy"), this);
  auto* hierarchy = new QGridLayout(hierarchyBox);
  hierarchy->addWidget(byFolderNameCheck_, 0, 0, 1, 2);
  hierarchy->addWidget(byMessageDateCheck_, 1, 0);
  hierarchy->addWidget(dateFormatList_, 1, 1);
  hierarchy->addWidget(sampleEdit_, 2, 1);
  if (options.extra == SaveTargetGroupOptions::kBySubjectName) {
    bySubjectNameCheck_ = Named(new QCheckBox(options.bySubjectText, hierarchyBox), 1137);
    hierarchy->addWidget(bySubjectNameCheck_, 3, 0, 1, 2);
  }
  layout->addWidget(hierarchyBox);
  layout->addStretch();

  connect(browseButton_, &QPushButton::clicked, this, &CSaveTargetGroup::OnBrowse);
  // Only clicks trigger this, not setChecked from UpdateData, so OnInitGroup calls OnByMessageDate
  // itself.
  connect(byMessageDateCheck_, &QCheckBox::clicked, this, &CSaveTargetGroup::OnByMessageDate);
  connect(dateFormatList_, &QComboBox::currentIndexChanged, this, &CSaveTargetGroup::OnDateFormatChange);
}

void CSaveTargetGroup::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) {
    targetFolder_ = targetEdit_->text();
    byFolderName_ = byFolderNameCheck_->isChecked() ? 1 : 0;
    byMessageDate_ = byMessageDateCheck_->isChecked() ? 1 : 0;
    dateFormat_ = dateFormatList_->currentText();
    if (bySubjectNameCheck_) bySubjectName_ = bySubjectNameCheck_->isChecked() ? 1 : 0;
    // Reading follows the EML radio alone, so with neither radio checked the type is .msg.
    if (emlRadio_) saveType_ = emlRadio_->isChecked() ? kSaveTypeEml : kSaveTypeMsg;
    return;
  }
  targetEdit_->setText(targetFolder_);
  byFolderNameCheck_->setChecked(byFolderName_ != 0);
  byMessageDateCheck_->setChecked(byMessageDate_ != 0);
  // A stored format that is not in the list leaves the current selection as it is.
  if (const int index = dateFormatList_->findText(dateFormat_); index >= 0) dateFormatList_->setCurrentIndex(index);
  if (bySubjectNameCheck_) bySubjectNameCheck_->setChecked(bySubjectName_ != 0);
  // Writing checks .EML only for kSaveTypeEml; any other value checks .MSG.
  if (msgRadio_) (saveType_ == kSaveTypeEml ? emlRadio_ : msgRadio_)->setChecked(true);
}

void CSaveTargetGroup::OnInitGroup() {
  UpdateData(false);
  // The sample always shows this one moment, not the time each format is picked.
  currentDateTime_ = QDateTime::currentDateTime();
  {
    // The sample is written once below, when the list is complete.
    const QSignalBlocker quiet(dateFormatList_);
    dateFormatList_->clear();
    dateFormatList_->addItems(DateFormats());
    dateFormatList_->setCurrentIndex(0);
  }
  // The date widgets follow the checkbox, then the sample is written for the first format.
  OnByMessageDate();
  OnDateFormatChange();
}

void CSaveTargetGroup::OnByMessageDate() {
  const bool enabled = byMessageDateCheck_->isChecked();
  dateFormatList_->setEnabled(enabled);
  sampleEdit_->setEnabled(enabled);
}

void CSaveTargetGroup::OnDateFormatChange() {
  sampleEdit_->setText(FormatDatePattern(currentDateTime_, dateFormatList_->currentText()));
}

void CSaveTargetGroup::OnBrowse() {
  // Controls first, so that showing the members again keeps every setting made so far.
  UpdateData(true);
  const std::optional<QString> chosen =
      ui::Dialogs().BrowseForFolder({this, QStringLiteral("Select The Target Folder"), false});
  // Only a path in the file system will do: a relative one would land beside the program.
  if (!chosen || !chosen->startsWith(u'/')) return;
  // The path is stored, then written back, so the read-only edit shows it with the other settings
  // read above still in place.
  targetFolder_ = *chosen;
  UpdateData(false);
}

/*
 * Wizard page that builds an ST_ITEM_FILTER from six type checkboxes and a date-mode combo with
 * two date pickers, and in export mode also edits the list of folder-mapping pairs. OnInitDialog
 * fills the combo, loads the mapping file into the list and hides the mapping controls in save
 * mode. OnWizardNext validates the choices, writes them into filter_ and, when exporting with
 * mapping on, rewrites the file from the list before the wizard moves on. The add and edit
 * handlers run CDlgFolderMapping and refuse a source name already used by another row, compared
 * trimmed and case-insensitively.
 */
#include "operations/source/source_filter_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/shown_value.h"
#include "model/item/ole_date.h"
#include "operations/source/dlg_folder_mapping.h"
#include "operations/source/folder_mapping_file.h"
#include "operations/source/message_box.h"
#include "platform/ui/report_columns.h"

namespace {

QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

// Trimmed and lowercased, so " Inbox" and "inbox" compare equal when checking for duplicate source
// folders.
QString Comparable(const QString& name) { return name.trimmed().toLower(); }

QDateEdit* NewDatePicker(int id, QWidget* parent) {
  auto* picker = new QDateEdit(QDate::currentDate(), parent);
  picker->setObjectName(ControlName(id));
  picker->setCalendarPopup(true);
  return picker;
}

}  // namespace

// Folder mapping starts on only in export mode.
CSourceFilterPage::CSourceFilterPage(Mode mode, QWidget* parent)
    : ui::WizardPage(parent),
      useFolderMapping_(mode == kExportMode ? 1 : 0),
      dateModeBox_(new QComboBox(this)),
      fromLabel_(new QLabel(this)),
      toLabel_(new QLabel(this)),
      fromPicker_(NewDatePicker(1120, this)),
      toPicker_(NewDatePicker(1121, this)),
      toDate_(QDateTime::currentDateTime()),
      fromDate_(toDate_),
      mode_(mode),
      mappingCheck_(new QCheckBox(QStringLiteral("GroupWise Folder Mapping"), this)),
      mappingList_(new QTreeWidget(this)),
      addButton_(new QPushButton(QStringLiteral("Add"), this)),
      editButton_(new QPushButton(QStringLiteral("Edit"), this)),
      removeButton_(new QPushButton(QStringLiteral("Remove"), this)),
      mappingFile_(FolderMappingFilePath()) {
  auto* typeBox = new QGroupBox(QStringLiteral("Select the Item Type"), this);
  typeBox->setObjectName(ControlName(1118));
  auto* types = new QGridLayout(typeBox);
  mailCheck_ = AddTypeCheck(1165, QStringLiteral("MAIL"));
  calendarCheck_ = AddTypeCheck(1166, QStringLiteral("CALENDER"));
  contactCheck_ = AddTypeCheck(1167, QStringLiteral("CONTACT"));
  taskCheck_ = AddTypeCheck(1168, QStringLiteral("TASK"));
  noteCheck_ = AddTypeCheck(1169, QStringLiteral("NOTE"));
  documentCheck_ = AddTypeCheck(1175, QStringLiteral("DOCUMENT"));
  QCheckBox* checks[] = {mailCheck_, calendarCheck_, contactCheck_, taskCheck_, noteCheck_, documentCheck_};
  // Lays the checks out in two rows of three: i = 4 gives row 1, column 1.
  for (int i = 0; i < 6; ++i) types->addWidget(checks[i], i / 3, i % 3);

  auto* dateBox = new QGroupBox(QStringLiteral("Select the Message Date"), this);
  dateBox->setObjectName(ControlName(1117));
  dateModeBox_->setObjectName(ControlName(1119));
  fromLabel_->setObjectName(ControlName(1082));
  toLabel_->setObjectName(ControlName(1086));
  auto* dates = new QGridLayout(dateBox);
  dates->addWidget(new QLabel(QStringLiteral("Message Date Range"), dateBox), 0, 0);
  dates->addWidget(dateModeBox_, 0, 1, 1, 3);
  dates->addWidget(fromLabel_, 1, 0);
  dates->addWidget(fromPicker_, 1, 1);
  dates->addWidget(toLabel_, 1, 2);
  dates->addWidget(toPicker_, 1, 3);

  mappingCheck_->setObjectName(ControlName(1170));
  mappingList_->setObjectName(ControlName(1178));
  mappingList_->setRootIsDecorated(false);
  mappingList_->setSelectionMode(QAbstractItemView::SingleSelection);
  addButton_->setObjectName(ControlName(1177));
  editButton_->setObjectName(ControlName(1047));
  removeButton_->setObjectName(ControlName(1048));
  auto* mappingButtons = new QHBoxLayout;
  mappingButtons->addWidget(mappingCheck_);
  mappingButtons->addStretch();
  mappingButtons->addWidget(addButton_);
  mappingButtons->addWidget(editButton_);
  mappingButtons->addWidget(removeButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Message Filter"), this));
  layout->addWidget(typeBox);
  layout->addWidget(dateBox);
  layout->addLayout(mappingButtons);
  layout->addWidget(mappingList_, 1);

  // Every mode change re-runs UpdateDateControls, which also refreshes the stored members.
  connect(dateModeBox_, &QComboBox::currentIndexChanged, this, &CSourceFilterPage::UpdateDateControls);
  // Uses clicked, which only user clicks emit, because the handler flips useFolderMapping_ instead
  // of reading the box's state.
  connect(mappingCheck_, &QCheckBox::clicked, this, &CSourceFilterPage::OnFolderMappingCheck);
  connect(addButton_, &QPushButton::clicked, this, &CSourceFilterPage::OnAddMapping);
  connect(editButton_, &QPushButton::clicked, this, &CSourceFilterPage::OnEditMapping);
  connect(removeButton_, &QPushButton::clicked, this, &CSourceFilterPage::OnRemoveMapping);
}

QCheckBox* CSourceFilterPage::AddTypeCheck(int id, const QString& text) {
  auto* check = new QCheckBox(text, this);
  check->setObjectName(ControlName(id));
  check->setChecked(true);
  return check;
}

void CSourceFilterPage::OnInitDialog() {
  mappingList_->setHeaderLabels({QStringLiteral("GroupWise Folder"), QStringLiteral("Outlook Folder")});
  ui::SetDesignColumnWidths(*mappingList_, {200, 200});
  // Rows are appended to the list as loaded, and a missing or unreadable file adds none.
  LoadFolderMapping();
  {
    // Keeps the combo from signalling while it is being filled; UpdateDateControls is called once
    // afterwards.
    const QSignalBlocker quiet(dateModeBox_);
    dateModeBox_->addItems({QStringLiteral("All"), QStringLiteral("Last 7 days"), QStringLiteral("Last 30 days"),
                            QStringLiteral("Equal"), QStringLiteral("Before"), QStringLiteral("After"),
                            QStringLiteral("Between")});
    // The combo's indexes equal the ItemDateMode values, so the index is later used directly as
    // the mode.
    dateModeBox_->setCurrentIndex(kDateAll);
  }
  UpdateDateControls();
  if (mode_ == kSaveMode) {
    for (QWidget* control : {static_cast<QWidget*>(mappingCheck_), static_cast<QWidget*>(addButton_),
                             static_cast<QWidget*>(editButton_), static_cast<QWidget*>(removeButton_),
                             static_cast<QWidget*>(mappingList_)})
      control->hide();
  }
  // setChecked does not emit clicked, so useFolderMapping_ keeps its constructor value; in export
  // mode both start on, and in save mode the box is hidden.
  mappingCheck_->setChecked(true);
}

void CSourceFilterPage::UpdateMembers() {
  dateModeIndex_ = dateModeBox_->currentIndex();
  // Takes only the date from each picker and keeps the stored time of day.
  fromDate_ = QDateTime(fromPicker_->date(), fromDate_.time());
  toDate_ = QDateTime(toPicker_->date(), toDate_.time());
}

void CSourceFilterPage::UpdateDateControls() {
  UpdateMembers();
  // Equal, Before and After show the from picker alone with a blank label, Between shows both
  // pickers labelled, and All and the Last modes hide them all.
  const bool oneDay = dateModeIndex_ == kDateEqual || dateModeIndex_ == kDateBefore || dateModeIndex_ == kDateAfter;
  const bool between = dateModeIndex_ == kDateBetween;
  fromLabel_->setText(between ? QStringLiteral("From:") : QString());
  toLabel_->setText(between ? QStringLiteral("To:") : QString());
  fromLabel_->setVisible(oneDay || between);
  fromPicker_->setVisible(oneDay || between);
  toLabel_->setVisible(between);
  toPicker_->setVisible(between);
}

int CSourceFilterPage::OnWizardNext() {
  UpdateMembers();
  const QCheckBox* checks[] = {mailCheck_, calendarCheck_, contactCheck_, taskCheck_, noteCheck_, documentCheck_};
  // Refuses to go on when every type is unchecked.
  if (std::none_of(std::begin(checks), std::end(checks), [](const QCheckBox* c) { return c->isChecked(); })) {
    ShowMessage(this, QStringLiteral("Please Select at least one item type"));
    return ui::kWizardStay;
  }
  // The two dates carry the same time of day, so picking the same day for both makes them equal
  // and is refused; Between needs at least two distinct days.
  if (dateModeIndex_ == kDateBetween && fromDate_ >= toDate_) {
    ShowMessage(this, QStringLiteral("\"From\" date is less then \"To\" date."));
    return ui::kWizardStay;
  }
  filter_.mail = mailCheck_->isChecked();
  filter_.calendar = calendarCheck_->isChecked();
  filter_.contact = contactCheck_->isChecked();
  filter_.task = taskCheck_->isChecked();
  filter_.note = noteCheck_->isChecked();
  filter_.document = documentCheck_->isChecked();
  // Set here for every mode and cleared again only for All.
  filter_.dateFilter = true;
  filter_.dateMode = dateModeIndex_;
  switch (dateModeIndex_) {
    case kDateAll:
      filter_.dateFilter = false;
      break;
    case kDateLast7Days:
    case kDateLast30Days: {
      // The Last modes become Between with both ends inclusive: with today at 45000, Last 7 days
      // keeps days 44993 through 45000.
      const double today = ToOleDate(QDate::currentDate());
      filter_.to = today;
      filter_.from = today - (dateModeIndex_ == kDateLast7Days ? 7.0 : 30.0);
      filter_.dateMode = kDateBetween;
      break;
    }
    case kDateBetween:
      // ToOleDate of a QDate gives 00:00, matching the floored item day in MatchDateRange.
      filter_.to = ToOleDate(toDate_.date());
      filter_.from = ToOleDate(fromDate_.date());
      break;
    // Equal, Before and After use only from.
    default:
      filter_.from = ToOleDate(fromDate_.date());
      break;
  }
  // filter_ has already been updated even if a mapping check below keeps the wizard on this page.
  if (mode_ == kExportMode && useFolderMapping_) {
    // With mapping on, an empty list is refused.
    if (mappingList_->topLevelItemCount() == 0) {
      ShowMessage(this, QStringLiteral("Please add at least one mapping folder"));
      return ui::kWizardStay;
    }
    // An export must not run unmapped while the user believes the mapping is in place.
    QString error;
    if (!SaveFolderMapping(&error)) {
      ShowMessage(this, QStringLiteral("The folder mapping could not be saved in \"%1\": %2")
          .arg(ShownValue(mappingFile_), error));
      return ui::kWizardStay;
    }
  }
  // Zero lets the wizard advance.
  return 0;
}

void CSourceFilterPage::LoadFolderMapping() {
  for (const FolderMappingPair& pair : ReadFolderMappingFile(mappingFile_))
    mappingList_->addTopLevelItem(new QTreeWidgetItem({pair.groupWiseName, pair.outlookName}));
}

bool CSourceFilterPage::SaveFolderMapping(QString* error) {
  std::vector<FolderMappingPair> pairs;
  // Writes the rows in list order, with column 0 as the GroupWise name and column 1 as the Outlook
  // name.
  for (int row = 0; row < mappingList_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = mappingList_->topLevelItem(row);
    pairs.push_back({item->text(0), item->text(1)});
  }
  return WriteFolderMappingFile(mappingFile_, pairs, error);
}

// rowToSkip lets an edited row keep its own name; -1 checks every row.
bool CSourceFilterPage::IsSourceFolderMapped(const QString& name, int rowToSkip) const {
  const QString wanted = Comparable(name);
  for (int row = 0; row < mappingList_->topLevelItemCount(); ++row)
    if (row != rowToSkip && Comparable(mappingList_->topLevelItem(row)->text(0)) == wanted) return true;
  return false;
}

void CSourceFilterPage::OnFolderMappingCheck() {
  useFolderMapping_ = !useFolderMapping_;
  // The list and its buttons are enabled only while mapping is on; the checkbox itself stays
  // usable.
  for (QWidget* control : {static_cast<QWidget*>(addButton_), static_cast<QWidget*>(editButton_),
                           static_cast<QWidget*>(removeButton_), static_cast<QWidget*>(mappingList_)})
    control->setEnabled(useFolderMapping_);
}

int CSourceFilterPage::SelectedMappingRow() const {
  const QList<QTreeWidgetItem*> selected = mappingList_->selectedItems();
  // The list allows single selection, so the first selected item is the only one; -1 means nothing
  // is selected.
  return selected.isEmpty() ? -1 : mappingList_->indexOfTopLevelItem(selected.first());
}

void CSourceFilterPage::OnAddMapping() {
  // A null mainTree_ leaves the dialog's source list empty, but a name can still be typed.
  CDlgFolderMapping dialog(mainTree_, this);
  if (dialog.DoModal() != QDialog::Accepted) return;
  // The duplicate check runs after the dialog closes, so a refused entry is discarded and must be
  // typed again.
  if (IsSourceFolderMapped(dialog.SourceFolder(), -1)) {
    ShowMessage(this, QStringLiteral("Source folder is already mapped"));
    return;
  }
  mappingList_->addTopLevelItem(new QTreeWidgetItem({dialog.SourceFolder(), dialog.TargetFolder()}));
}

void CSourceFilterPage::OnEditMapping() {
  const int row = SelectedMappingRow();
  if (row < 0) {
    ShowMessage(this, QStringLiteral("Please select at least one row"));
    return;
  }
  QTreeWidgetItem* item = mappingList_->topLevelItem(row);
  CDlgFolderMapping dialog(mainTree_, this, item->text(0), item->text(1));
  if (dialog.DoModal() != QDialog::Accepted) return;
  // The edited row is skipped so that keeping its own source name is allowed.
  if (IsSourceFolderMapped(dialog.SourceFolder(), row)) {
    ShowMessage(this, QStringLiteral("Source folder is already mapped"));
    return;
  }
  // On refusal the row keeps its earlier texts.
  item->setText(0, dialog.SourceFolder());
  item->setText(1, dialog.TargetFolder());
}

void CSourceFilterPage::OnRemoveMapping() {
  const int row = SelectedMappingRow();
  if (row < 0) {
    ShowMessage(this, QStringLiteral("Please select at least one row"));
    return;
  }
  // takeTopLevelItem removes the item and hands it to the caller, so it has to be deleted here.
  delete mappingList_->takeTopLevelItem(row);
}

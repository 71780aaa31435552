/*
 * Provides the shared dialog for saving the item list's selected rows. It holds the target folder,
 * the folder-hierarchy options, a progress bar and the Start and Cancel buttons. On first show it
 * records which grid rows are selected. Start copies the options and those rows into RunInputs and
 * runs the derived RunThread on a std::thread. The GUI and the worker share only the atomic
 * runState_: Cancel pauses the run, asks, and then stops or resumes it. The worker reports back
 * only through Post, which is queued to the GUI thread. Completion joins the worker, shows the
 * result and re-enables the controls.
 */
#include "operations/attach/list_save_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/preview/item_date_text.h"
#include "app/views/item_view.h"
#include "app/views/view_roles.h"
#include "model/item/item.h"
#include "operations/attach/folder_chain.h"
#include "operations/attach/item_folder_levels.h"
#include "operations/message_box.h"
#include "operations/run/run_messages.h"
#include "platform/ui/dialog_service.h"

namespace {

// In the order the list shows them; position 0 is selected when the dialog opens.
const char* const kDateFormats[] = {"%d-%m-%y", "%d-%m-%Y", "%m-%d-%y", "%m-%d-%Y", "%A, %B %d, %Y", "%A, %B %d, %y"};

// Returns the widget it was given, so it can be used inside member initialisers.
template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(ListSaveControlName(id));
  return widget;
}

// FetchRow fetches rows of these two types as contacts.
bool IsAddressBookType(int type) { return type == 14 || type == 16; }

}  // namespace

// For example, id 1125 gives "ctl1125".
QString ListSaveControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

// runState_ starts at STOP. Filling the date list and reading the selection wait until the first
// show.
CListSaveDialog::CListSaveDialog(CMainFrame& frame, int dialogId, const QString& caption, QWidget* parent)
    : QDialog(parent),
      frame_(frame),
      runState_(RUN_STATE_STOP),
      targetEdit_(Named(new QLineEdit(this), 1125)),
      browseButton_(Named(new QPushButton(QStringLiteral("Browse..."), this), 1126)),
      byFolderNameCheck_(Named(new QCheckBox(QStringLiteral("By Folder Name"), this), 1128)),
      byMessageDateCheck_(Named(new QCheckBox(QStringLiteral("By Message Date"), this), 1129)),
      dateFormatList_(Named(new QComboBox(this), 1130)),
      sample_(Named(new QLineEdit(this), 1131)),
      progressBar_(Named(new QProgressBar(this), 1141)),
      progressText_(Named(new QLabel(this), 1142)),
      startButton_(Named(new QPushButton(QStringLiteral("Start"), this), 1)),
      cancelButton_(Named(new QPushButton(QStringLiteral("Cancel"), this), 2)) {
  // For example, the item save dialog passes 200 and is named "dlg200".
  setObjectName(QStringLiteral("dlg%1").arg(dialogId));
  setWindowTitle(caption);
  targetEdit_->setReadOnly(true);
  sample_->setReadOnly(true);
  // The bar shows a percentage, set by SetProgressPosition.
  progressBar_->setRange(0, 100);
  startButton_->setDefault(true);
  connect(browseButton_, &QPushButton::clicked, this, &CListSaveDialog::OnBrowse);
  connect(byMessageDateCheck_, &QCheckBox::clicked, this, &CListSaveDialog::OnByMessageDate);
  connect(dateFormatList_, &QComboBox::currentIndexChanged, this, &CListSaveDialog::OnDateFormatChange);
  connect(startButton_, &QPushButton::clicked, this, &CListSaveDialog::OnOK);
  connect(cancelButton_, &QPushButton::clicked, this, &CListSaveDialog::OnCancel);
}

CListSaveDialog::~CListSaveDialog() { StopWorker(); }

// Both the base and the derived destructors call this; after the first join the thread is no
// longer joinable, so a second call does nothing.
void CListSaveDialog::StopWorker() {
  // Nothing the thread posted arrives after the dialog is gone: queued calls die with it.
  runState_.store(RUN_STATE_STOP);
  runState_.notify_all();
  JoinWorker();
}

// Derived constructors call this once. Null parts are left out. From top to bottom the order is:
// target, options, hierarchy, progress bar, extra text, progress text, buttons.
void CListSaveDialog::BuildLayout(QWidget* optionsGroup, QWidget* hierarchyExtra, QLabel* extraText) {
  auto* targetGroup = new QGroupBox(QStringLiteral("Select Target"), this);
  auto* target = new QHBoxLayout(targetGroup);
  target->addWidget(targetEdit_, 1);
  target->addWidget(browseButton_);

  auto* hierarchyGroup = new QGroupBox(QStringLiteral("Create Folder Hierarchy"), this);
  auto* hierarchy = new QGridLayout(hierarchyGroup);
  hierarchy->addWidget(byFolderNameCheck_, 0, 0);
  hierarchy->addWidget(byMessageDateCheck_, 1, 0);
  hierarchy->addWidget(dateFormatList_, 1, 1);
  hierarchy->addWidget(sample_, 1, 2);
  if (hierarchyExtra) hierarchy->addWidget(hierarchyExtra, 2, 0);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(startButton_);
  buttons->addWidget(cancelButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(targetGroup);
  if (optionsGroup) layout->addWidget(optionsGroup);
  layout->addWidget(hierarchyGroup);
  layout->addWidget(progressBar_);
  if (extraText) layout->addWidget(extraText);
  layout->addWidget(progressText_);
  layout->addLayout(buttons);
}

// OnInitDialog runs only on the first show, after construction has finished, so the virtual
// UpdateData reaches the derived override.
void CListSaveDialog::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

// Closing during a run acts as Cancel: the window stays open and the stop question is asked.
void CListSaveDialog::closeEvent(QCloseEvent* event) {
  if (idle_) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
  OnCancel();
}

// The date format is only read here, never written back, because the list is filled in
// OnInitDialog.
void CListSaveDialog::UpdateData(bool save) {
  if (save) {
    targetFolder_ = targetEdit_->text();
    byFolderName_ = byFolderNameCheck_->isChecked() ? 1 : 0;
    byMessageDate_ = byMessageDateCheck_->isChecked() ? 1 : 0;
    dateFormat_ = dateFormatList_->currentText();
  } else {
    targetEdit_->setText(targetFolder_);
    byFolderNameCheck_->setChecked(byFolderName_ != 0);
    byMessageDateCheck_->setChecked(byMessageDate_ != 0);
  }
}

void CListSaveDialog::OnInitDialog() {
  UpdateData(false);
  currentDateTime_ = QDateTime::currentDateTime();
  bridge_ = frame_.bridge();
  itemList_ = &frame_.itemView().grid();
  {
    // Signals are blocked so that filling the list does not call OnDateFormatChange for each
    // format; it is called once just below.
    const QSignalBlocker quiet(dateFormatList_);
    for (const char* format : kDateFormats) dateFormatList_->addItem(QString::fromLatin1(format));
    dateFormatList_->setCurrentIndex(0);
  }
  OnByMessageDate();
  OnDateFormatChange();
  // The selection is captured as row indexes only here, so grid selection changes after the dialog
  // opens do not affect a run.
  selectedRows_.clear();
  for (int index = 0; index < itemList_->topLevelItemCount(); ++index)
    if (itemList_->topLevelItem(index)->isSelected()) selectedRows_.append(index);
  // The bar is shown only while a run is going.
  progressBar_->hide();
}

void CListSaveDialog::OnBrowse() {
  // The options changed so far are kept when the chosen folder is shown.
  UpdateData(true);
  const std::optional<QString> chosen =
      ui::Dialogs().BrowseForFolder({this, QStringLiteral("Select The Target Folder"), false});
  // A cancelled or empty choice keeps the previous target.
  if (!chosen || chosen->isEmpty()) return;
  targetFolder_ = *chosen;
  UpdateData(false);
}

void CListSaveDialog::OnByMessageDate() {
  const bool on = byMessageDateCheck_->isChecked();
  dateFormatList_->setEnabled(on);
  sample_->setEnabled(on);
}

void CListSaveDialog::OnDateFormatChange() {
  sample_->setText(FormatDateTimeText(currentDateTime_, dateFormatList_->currentText()));
}

// For example, n 3 with 10 rows to process gives "Process 3 of 10 Item".
QString CListSaveDialog::GetProgressText(int n) const {
  return QStringLiteral("Process <<S>> of <<T>> Item")
      .replace(QStringLiteral("<<S>>"), QString::number(n))
      .replace(QStringLiteral("<<T>>"), QString::number(rowsToProcess_));
}

// Every shown caller runs on the GUI thread.
void CListSaveDialog::SetRunState(int state) {
  // The worker sees the state before Wellhead does: mirroring it waits while Wellhead still
  // serves the worker's fetch, and a pause must hold the worker before its next row.
  runState_.store(state);
  runState_.notify_all();
  if (bridge_) bridge_->SendRunState(state);
}

// Returns RUN or STOP, never PAUSED.
int CListSaveDialog::WaitWhilePaused() {
  int state;
  // Sleeps until the question is answered instead of spinning.
  while ((state = runState_.load()) == RUN_STATE_PAUSED) runState_.wait(RUN_STATE_PAUSED);
  return state;
}

void CListSaveDialog::OnOK() {
  // A run that is going on is not started a second time.
  if (!idle_) return;
  UpdateData(true);
  if (targetFolder_.isEmpty()) {
    ShowMessage(this, QStringLiteral("Please select the folder path to save file."));
    return;
  }
  // Joins the thread of a previous run, which has already posted its completion.
  JoinWorker();
  idle_ = false;
  SetRunState(RUN_STATE_RUN);
  EnableControls(false);
  rowsToProcess_ = static_cast<int>(selectedRows_.size());
  progressText_->setText(GetProgressText(0));
  SetProgressPosition(0);
  OnStartRun();

  baseFolder_ = targetFolder_;
  // For example, target "/data" with selected folder "Inbox<<GWTAG>>Work" creates
  // "/data/Inbox/Work". If the chain comes back empty, for instance because the target is not
  // absolute, the target itself is used.
  if (byFolderName_) {
    QString path = frame_.GetSelectedFolderPath();
    if (!path.isEmpty()) {
      path.replace(QStringLiteral("<<GWTAG>>"), QStringLiteral("/"));
      const QString chain = CreateFolderChain(baseFolder_ + u'/' + path);
      baseFolder_ = chain.isEmpty() ? targetFolder_ : chain;
    }
  }

  RunInputs inputs;
  inputs.rows = ReadSelectedRows();
  inputs.baseFolder = baseFolder_;
  inputs.byMessageDate = byMessageDate_ != 0;
  inputs.dateFormat = dateFormat_;
  inputs.option = option_;
  inputs.bridge = bridge_;
  inputs.builder = itemList_ ? &frame_.app().builder() : nullptr;
  // The inputs are moved into the lambda, so the worker reads its options from its own copy and
  // not from the dialog's fields.
  worker_ = std::thread([this, inputs = std::move(inputs)] { RunThread(inputs); });
}

// Rows whose grid item is gone stay in the list with exists false, so the row count still equals
// rowsToProcess_. The type is 0 when the cell value is not an int.
std::vector<CListSaveDialog::ListRow> CListSaveDialog::ReadSelectedRows() const {
  std::vector<ListRow> rows;
  for (int index : selectedRows_) {
    ListRow row;
    const QTreeWidgetItem* item = itemList_ ? itemList_->topLevelItem(index) : nullptr;
    if (item) {
      row.exists = true;
      row.kind = item->data(itemgrid::kIcon, kImageRole).toInt();
      row.subject = item->text(itemgrid::kSubject);
      row.itemId = item->text(itemgrid::kItemId);
      const QVariant type = item->data(itemgrid::kItemType, kCellValueRole);
      row.type = type.typeId() == QMetaType::Int ? type.toInt() : 0;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void CListSaveDialog::OnCancel() {
  if (idle_) {
    QDialog::reject();
    return;
  }
  // The run is paused first, so the worker holds before its next row while the question is open.
  SetRunState(RUN_STATE_PAUSED);
  const int answer = ui::Dialogs().MessageBox(
      {this, QStringLiteral("Do you want to stop process?"), QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
  // The run may have ended while the question was open; its completion has then set the state.
  if (idle_) return;
  // Yes stops the run; any other answer resumes it.
  SetRunState(answer == ui::IDYES ? RUN_STATE_STOP : RUN_STATE_RUN);
}

void CListSaveDialog::OnProcessComplete(const QString& failureText) {
  QString text = QStringLiteral("Process completed successfully.");
  // A stop by the user takes precedence over the worker's failure text.
  if (runState_.load() == RUN_STATE_STOP) text = QStringLiteral("Process stop by user.");
  else if (!failureText.isEmpty()) text = failureText;
  JoinWorker();
  ShowMessage(this, text);
  // The state goes back to RUN, and that is mirrored to the bridge as well.
  SetRunState(RUN_STATE_RUN);
  idle_ = true;
  EnableControls(true);
}

// For example, with 4 rows to process: n 0 gives 0, n 1 gives 25, n 4 gives 100.
void CListSaveDialog::SetProgressPosition(int n) {
  const bool inside = rowsToProcess_ > 0 && n > 0 && n < rowsToProcess_;
  int position = inside ? n * 100 / rowsToProcess_ : 0;
  // The last row fills the bar; it hides once the completion has been confirmed.
  if (rowsToProcess_ > 0 && n >= rowsToProcess_) position = 100;
  progressBar_->setValue(position);
}

// Cancel stays enabled during a run. The date list is disabled while running and, when controls
// are re-enabled, it follows the By Message Date check again.
void CListSaveDialog::EnableCommonControls(bool enable) {
  for (QWidget* control : {static_cast<QWidget*>(browseButton_), static_cast<QWidget*>(startButton_),
                           static_cast<QWidget*>(byFolderNameCheck_), static_cast<QWidget*>(byMessageDateCheck_)})
    control->setEnabled(enable);
  if (enable) {
    progressBar_->hide();
    OnByMessageDate();
  } else {
    progressBar_->show();
    dateFormatList_->setEnabled(false);
  }
}

// A queued invokeMethod runs the call later on the dialog's thread, so the worker can call this.
void CListSaveDialog::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CListSaveDialog::PostRunComplete(const QString& failureText) {
  Post([this, failureText] { OnProcessComplete(failureText); });
}

// The error text is not passed on; a false return is all the caller sees.
bool CListSaveDialog::FetchRow(const RunInputs& inputs, const ListRow& row, CQvGWItem& item) {
  QString errorText;
  if (IsAddressBookType(row.type)) return inputs.bridge->FetchListContact(row.itemId, &item, errorText);
  return inputs.bridge->FetchListItem(row.itemId, &item, errorText);
}

// Without date text, the item goes straight into the base folder.
QString CListSaveDialog::ItemDateFolder(const RunInputs& inputs, const CQvGWItem& item) {
  if (!inputs.byMessageDate) return inputs.baseFolder;
  QString dateText;
  GetItemDateText(item.propertySet.get(), dateText, inputs.dateFormat);
  return dateText.isEmpty() ? inputs.baseFolder : AddItemFolderLevel(inputs.baseFolder, dateText);
}

void CListSaveDialog::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

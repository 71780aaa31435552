/*
 * Runs the shared Start, Cancel and progress flow for saving the item list's selected rows. The
 * selected row indexes are taken once, on first show. Start checks the target folder, builds the
 * base folder from the main window's selected folder path, copies each row into RunInputs and
 * starts a worker thread that runs the subclass's RunThread. The worker and the user-interface
 * thread share only runState_, which SetRunState sets and WaitWhilePaused blocks on. Results come
 * back as queued calls through Post, ending in OnProcessComplete, which joins the thread and turns
 * the controls back on; idle_ decides what Start, Cancel and closing do.
 */
#include "operations/save/list_save_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/preview/item_date_text.h"
#include "app/views/item_view.h"
#include "app/views/view_roles.h"
#include "model/helpers/folder_paths.h"
#include "model/helpers/unique_path.h"
#include "model/item/item.h"
#include "operations/run/run_end_text.h"
#include "operations/run/run_messages.h"
#include "operations/save/item_file_target.h"
#include "operations/save/item_folder_levels.h"
#include "operations/source/message_box.h"
#include "platform/members/groupwise_values.h"
#include "platform/ui/dialog_service.h"

namespace {

// Names the widget "ctl<id>", which is how EnableControls later finds option controls by id; it
// returns the same pointer so it fits in a member initialiser.
template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(QStringLiteral("ctl%1").arg(id));
  return widget;
}

// The options a run turns off, where the dialog has them: Browse, the folder hierarchy, the
// subject level and the save type.
constexpr int kOptionControls[] = {1126, 1128, 1129, 1137, 1163, 1164};

}  // namespace

// The run state starts at stop; the bridge and item list are not taken here but in OnInitDialog,
// on first show.
CListSaveDialog::CListSaveDialog(CMainFrame& frame, int dialogId, const QString& caption, const QString& runName,
                                 const SaveTargetGroupOptions& options, QWidget* parent)
    : QDialog(parent),
      frame_(frame),
      runState_(RUN_STATE_STOP),
      group_(new CSaveTargetGroup(options, this)),
      progressBar_(Named(new QProgressBar(this), 1141)),
      progressText_(Named(new QLabel(this), 1142)),
      startButton_(Named(new QPushButton(QStringLiteral("Start"), this), 1)),
      cancelButton_(Named(new QPushButton(QStringLiteral("Cancel"), this), 2)),
      runName_(runName) {
  setObjectName(QStringLiteral("dlg%1").arg(dialogId));
  setWindowTitle(caption);
  // A range of 0 to 100 matches the percentages SetProgressPosition computes.
  progressBar_->setRange(0, 100);
  startButton_->setDefault(true);
  // Start and Cancel use the same handlers as accept() and reject(), so Enter and Escape act like
  // the buttons.
  connect(startButton_, &QPushButton::clicked, this, &CListSaveDialog::OnOK);
  connect(cancelButton_, &QPushButton::clicked, this, &CListSaveDialog::OnCancel);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(startButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group_);
  layout->addWidget(progressBar_);
  layout->addWidget(progressText_);
  layout->addLayout(buttons);
}

// The worker reads the dialog's members and calls its virtual procedure, so it must be stopped and
// joined before they go.
CListSaveDialog::~CListSaveDialog() { StopWorker(); }

void CListSaveDialog::StopWorker() {
  // Nothing the thread posted arrives after the dialog is gone: queued calls die with it.
  runState_.store(RUN_STATE_STOP);
  // Wakes a worker blocked in WaitWhilePaused so that it sees the stop; without this a paused
  // worker never wakes and the join below never returns.
  runState_.notify_all();
  JoinWorker();
}

// Inserting at the progress text's index pushes that text down, so the new label sits right above
// it; the layout must be the QVBoxLayout set in the constructor.
void CListSaveDialog::AddStatusText(QLabel* text) {
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->insertWidget(layout->indexOf(progressText_), text);
}

// OnInitDialog runs on the first show only, so showing a hidden dialog again keeps the rows and
// options taken the first time.
void CListSaveDialog::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

// While a run goes on, the close is refused and becomes the stop question; the dialog closes only
// when idle.
void CListSaveDialog::closeEvent(QCloseEvent* event) {
  if (idle_) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
  OnCancel();
}

// Only top-level indexes are kept here; the items' texts are read at Start, where an index whose
// item has gone gives a row with exists false.
void CListSaveDialog::OnInitDialog() {
  bridge_ = frame_.bridge();
  itemList_ = &frame_.itemView().grid();
  group_->OnInitGroup();
  selectedRows_.clear();
  for (int index = 0; index < itemList_->topLevelItemCount(); ++index)
    if (itemList_->topLevelItem(index)->isSelected()) selectedRows_.append(index);
  // The bar stays hidden until a run; EnableControls(false) shows it.
  progressBar_->hide();
}

// With 12 rows to process, n 3 gives "Process 3 of 12 Item".
QString CListSaveDialog::GetProgressText(int n) const {
  return QStringLiteral("Process <<S>> of <<T>> Item")
      .replace(QStringLiteral("<<S>>"), QString::number(n))
      .replace(QStringLiteral("<<T>>"), QString::number(rowsToProcess_));
}

void CListSaveDialog::SetRunState(int state) {
  // The worker sees the state before Wellhead does: mirroring it waits while Wellhead still
  // serves the worker's fetch, and a pause must hold the worker before its next row.
  runState_.store(state);
  runState_.notify_all();
  // The bridge is told after the worker, and only once OnInitDialog has set it.
  if (bridge_) bridge_->SendRunState(state);
}

// Returns the first state that is not paused, so the worker either goes on with its next row or
// ends on a stop.
int CListSaveDialog::WaitWhilePaused() {
  int state;
  // Sleeps until the question is answered instead of spinning.
  while ((state = runState_.load()) == RUN_STATE_PAUSED) runState_.wait(RUN_STATE_PAUSED);
  return state;
}

void CListSaveDialog::OnOK() {
  // A run that is going on is not started a second time.
  if (!idle_) return;
  // The widgets are read into the group first; an empty target folder ends Start with a message,
  // with no state changed.
  group_->UpdateData(true);
  const QString targetFolder = group_->TargetFolder();
  if (targetFolder.isEmpty()) {
    ShowMessage(this, QStringLiteral("Please select the folder path to save file."));
    return;
  }
  // Assigning a new thread to worker_ while it is still joinable would end the program through
  // std::terminate, so a previous worker is joined first.
  JoinWorker();
  // idle_ falls and the state becomes run before the controls go off, so a Cancel from here on
  // asks the stop question.
  idle_ = false;
  SetRunState(RUN_STATE_RUN);
  EnableControls(false);
  // Every selected row counts, even one whose item has gone; the progress divides by this count.
  rowsToProcess_ = static_cast<int>(selectedRows_.size());
  progressText_->setText(GetProgressText(0));
  SetProgressPosition(0);
  OnStartRun();
  log_.Begin(runName_);

  // By folder name: one level per level of the folder selected in the main window, each name
  // cleaned on its own; a later sibling of one name is numbered as a file of a name taken is.
  const QString selectedPath = frame_.GetSelectedFolderPath();
  QStringList levels;
  // A second sibling named "Inbox" (occurrence 2) becomes NumberedName("Inbox", 1); a first
  // occurrence keeps its plain name.
  for (const ReaderLevel& split : SplitReaderPath(selectedPath))
    levels << (split.occurrence > 1 ? NumberedName(split.name, split.occurrence - 1) : split.name);
  baseFolder_ = SaveFolderTarget(targetFolder, group_->ByFolderName() != 0, levels);

  RunInputs inputs;
  inputs.rows = ReadSelectedRows();
  inputs.targetFolder = targetFolder;
  inputs.baseFolder = baseFolder_;
  inputs.sourceFolder = selectedPath;
  inputs.byMessageDate = group_->ByMessageDate() != 0;
  inputs.dateFormat = group_->DateFormat();
  inputs.option = Option();
  inputs.bridge = bridge_;
  inputs.builder = &frame_.app().builder();
  // The inputs move into the lambda, so the thread owns its copy for the whole run and reads no
  // widget.
  worker_ = std::thread([this, inputs = std::move(inputs)] { RunThread(inputs); });
}

std::vector<CListSaveDialog::ListRow> CListSaveDialog::ReadSelectedRows() const {
  std::vector<ListRow> rows;
  for (int index : selectedRows_) {
    ListRow row;
    // A row whose item has gone is still pushed, with exists false, so the rows stay in step with
    // rowsToProcess_.
    const QTreeWidgetItem* item = itemList_ ? itemList_->topLevelItem(index) : nullptr;
    if (item) {
      row.exists = true;
      row.kind = ItemKindOf(*item);
      row.subject = item->text(itemgrid::kSubject);
      row.itemId = item->text(itemgrid::kItemId);
      const QVariant type = item->data(itemgrid::kItemType, kCellValueRole);
      // The type cell counts only when it holds an int; any other value, or none, gives 0.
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
  // Pausing first holds the worker before its next row while the question is open.
  SetRunState(RUN_STATE_PAUSED);
  const int answer = ui::Dialogs().MessageBox(
      {this, QStringLiteral("Do you want to stop process?"), QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
  // The run may have ended while the question was open; its completion has then set the state.
  if (idle_) return;
  // Yes stops the run and No resumes it.
  SetRunState(answer == ui::IDYES ? RUN_STATE_STOP : RUN_STATE_RUN);
}

void CListSaveDialog::OnProcessComplete(int failedItems, int itemsNotExported, const QString& readerGoneText) {
  const bool readerGone = !readerGoneText.isEmpty();
  // Reader gone outranks stop, and stop outranks completed, so a stopped run that also lost the
  // reader ends as Failed.
  const RunEnd end = readerGone                             ? RunEnd::Failed
                     : runState_.load() == RUN_STATE_STOP ? RunEnd::Stopped
                                                          : RunEnd::Completed;
  RunFailures failures;
  failures.items = failedItems;
  failures.itemsNotExported = itemsNotExported;
  QString text = RunEndText(end, failures);
  if (readerGone) text.prepend(readerGoneText + u'\n');
  // The worker posted this call as its last step, so it has finished or is about to.
  JoinWorker();
  log_.End(text);
  ShowMessage(this, WithLogRefusal(text, log_.Refusal()));
  // The run state is reset before idle_ rises; an OnCancel whose question was open then sees idle_
  // and leaves this state alone.
  SetRunState(RUN_STATE_RUN);
  idle_ = true;
  EnableControls(true);
}

void CListSaveDialog::SetProgressPosition(int n) {
  // With 8 rows, n 3 gives 3*100/8 = 37 by integer division; n 0 gives 0, and n 8 or more gives
  // 100.
  const bool inside = rowsToProcess_ > 0 && n > 0 && n < rowsToProcess_;
  int position = inside ? n * 100 / rowsToProcess_ : 0;
  // The last row fills the bar; it hides once the completion has been confirmed.
  if (rowsToProcess_ > 0 && n >= rowsToProcess_) position = 100;
  progressBar_->setValue(position);
}

void CListSaveDialog::EnableControls(bool enable) {
  for (int id : kOptionControls)
    if (auto* control = group_->findChild<QWidget*>(QStringLiteral("ctl%1").arg(id))) control->setEnabled(enable);
  startButton_->setEnabled(enable);
  if (enable) {
    progressBar_->hide();
    // On enable the date format list and sample come back only if By Message Date is checked.
    group_->OnByMessageDate();
  } else {
    progressBar_->show();
    // The date format list goes off too; the group always creates it under this name.
    group_->findChild<QWidget*>(QStringLiteral("ctl1130"))->setEnabled(false);
  }
}

void CListSaveDialog::Post(std::function<void()> call) {
  // The call is queued to this object, so it runs on the user-interface thread, and it is dropped
  // if the dialog is destroyed first.
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CListSaveDialog::FinishRun(const RunInputs& inputs, int rowsReached, int failedItems,
                                const QString& readerGoneText) {
  int notExported = 0;
  // Unreached rows are logged only when the reader went and no stop was asked: with 10 rows and
  // the reader gone at rowsReached 4, rows 4 to 9 are logged and notExported is 6.
  if (!readerGoneText.isEmpty() && !IsStopped()) {
    for (int index = rowsReached; index < static_cast<int>(inputs.rows.size()); ++index, ++notExported)
      log_.ItemNotExported(inputs.sourceFolder, inputs.rows[index].subject);
  }
  Post([this, failedItems, notExported, readerGoneText] { OnProcessComplete(failedItems, notExported, readerGoneText); });
}

bool CListSaveDialog::FetchRow(const RunInputs& inputs, const ListRow& row, CQvGWItem& item, QString& errorText,
                               QString* readerGoneText) {
  bool readerGone = false;
  // Address-book types go to the contact fetch and all others to the item fetch; readerGoneText is
  // written only when the bridge reports the reader gone.
  const bool fetched = groupwise::IsAddressBookFolderType(row.type)
                           ? inputs.bridge->FetchListContact(row.itemId, &item, errorText, &readerGone)
                           : inputs.bridge->FetchListItem(row.itemId, &item, errorText, &readerGone);
  if (readerGone) *readerGoneText = errorText;
  return fetched;
}

void CListSaveDialog::LogFailedRow(const RunInputs& inputs, const ListRow& row, const QString& reason) {
  log_.ItemFailed(inputs.sourceFolder, row.subject, reason);
}

QString CListSaveDialog::ItemDateFolder(const RunInputs& inputs, const CQvGWItem& item) {
  // Falls back to the base folder when dates are off or the item gives no date text.
  if (!inputs.byMessageDate) return inputs.baseFolder;
  QString dateText;
  GetItemDateText(item.propertySet.get(), dateText, inputs.dateFormat);
  if (dateText.isEmpty()) return inputs.baseFolder;
  // One level, whatever separators the date text holds.
  return AddItemFolderLevel(inputs.baseFolder, dateText);
}

void CListSaveDialog::JoinWorker() {
  // Does nothing when no thread was started or it was already joined, so StopWorker, OnOK and
  // OnProcessComplete may each call it.
  if (worker_.joinable()) worker_.join();
}

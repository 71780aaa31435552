#include "operations/run/run_status_page.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/helpers/folder_paths.h"
#include "model/helpers/message_pump.h"
#include "operations/run/run_reader.h"
#include "operations/run/run_sheet.h"
#include "operations/source/message_box.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/report_columns.h"
#include "platform/win/messages.h"

namespace {

// Private to the page's window: lParam points at the function to run on its owner thread.
constexpr quint32 kRunOnUiThreadMessage = 0x7F01;

const QString kRunningText = QStringLiteral("Running");
const QString kCompletedText = QStringLiteral("Completed");
const QString kSkippedText = QStringLiteral("Process Skiped");
const QString kFailedText = QStringLiteral("Failed");

}  // namespace

CRunStatusPage::CRunStatusPage(QWidget* parent)
    : ui::WizardPage(parent), state_([this](int runState) {
        if (reader_) reader_->SendRunState(runState);
      }) {
  window_.setMessageHandler(
      [this](quint32 message, quintptr wParam, qintptr lParam) { return OnMessage(message, wParam, lParam); });
}

CRunStatusPage::~CRunStatusPage() { StopWorker(); }

void CRunStatusPage::OnInitDialog() {
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTreeWidget(this);
  grid_->setObjectName(kGridName);
  grid_->setRootIsDecorated(false);
  // Every row is one line of text; without this each counter update of an item measures the
  // whole row again.
  grid_->setUniformRowHeights(true);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  const QList<RunGridColumn> columns = GridColumns();
  QStringList titles;
  QList<int> widths;
  for (const RunGridColumn& column : columns) {
    titles << column.title;
    widths << column.width;
  }
  grid_->setHeaderLabels(titles);
  ui::SetDesignColumnWidths(*grid_, widths);
  ui::KeepColumnsInView(*grid_);
  statusColumn_ = columns.size() - 1;
  counterRules_ = CounterRules();
  progressText_ = new QLabel(this);
  progressText_->setObjectName(kProgressTextName);
  skipButton_ = new QPushButton(QStringLiteral("Skip Process"), this);
  skipButton_->setObjectName(kSkipButtonName);
  skipButton_->setEnabled(false);
  connect(skipButton_, &QPushButton::clicked, this, &CRunStatusPage::OnSkipProcess);
  layout->addWidget(grid_, 1);
  layout->addWidget(progressText_);
  layout->addWidget(skipButton_, 0, Qt::AlignRight);
  SetProgressText();
}

void CRunStatusPage::OnSetActive() {
  if (state_.phase() != RunState::Phase::Ready) return;
  ui::WizardSheet* sheet = Sheet();
  sheet->PostWizardButtons(ui::kWizardDisabledFinish);
  sheet->CancelButton()->setText(QStringLiteral("Stop"));
  auto* runSheet = SheetAs<CRunSheet>();
  if (auto* folderPage = runSheet ? runSheet->FolderPage() : nullptr) {
    sourceTree_ = &folderPage->Tree();
    if (!reader_) {
      bridgeReader_ = MakeBridgeRunReader(folderPage->Bridge());
      reader_ = bridgeReader_.get();
    }
  }
  if (auto* filterPage = runSheet ? runSheet->FilterPage() : nullptr) {
    filter_ = filterPage->Filter();
    useFolderMapping_ = filterPage->UseFolderMapping();
  }
  TakeInputs();
  if (sourceTree_) sourceRoot_ = CopyRunFolderTree(*sourceTree_);
  state_.BeginWalk();
  worker_ = std::thread([this] { RunWorker(); });
}

void CRunStatusPage::ConfirmedStop() {
  state_.Stop();
  EnterStoppingState();
}

void CRunStatusPage::EnterStoppingState() {
  QPushButton* cancel = Sheet()->CancelButton();
  cancel->setText(QStringLiteral("Cancel"));
  cancel->setEnabled(false);
}

void CRunStatusPage::OnSkipProcess() {
  state_.AskSkip();
  const int answer = ui::Dialogs().MessageBox({this, QStringLiteral("Are you sure you want to stop Current Folder Process?"),
                                               QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
  if (state_.AnswerSkip(answer == ui::IDYES)) skipButton_->setEnabled(false);
}

QString CRunStatusPage::GetProgressText(int processed) const {
  QString text = QStringLiteral("Process <<S>> of <<T>> Item");
  text.replace(QStringLiteral("<<S>>"), QString::number(processed));
  text.replace(QStringLiteral("<<T>>"), QString::number(itemsSeen_.load()));
  return text;
}

void CRunStatusPage::SetProgressText() {
  if (progressText_) progressText_->setText(GetProgressText(itemsProcessed_.load()));
}

void CRunStatusPage::StopWorker() {
  if (!worker_.joinable()) return;
  state_.Close();
  // The worker may be waiting for this thread (a grid update, a question), or for the reader,
  // which may be waiting inside an announcement to this page: both are served here. The worker's
  // last act, posting the completion, wakes this wait once the walk is over.
  while (state_.phase() == RunState::Phase::Walking) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The completion served above may have joined it already.
  if (worker_.joinable()) worker_.join();
  if (reader_) reader_->SetNotifyWindow({});
}

void CRunStatusPage::RunOnUiThread(const std::function<void()>& function) {
  if (QThread::currentThread() == thread()) {
    function();
    return;
  }
  win::SendMessage(window_.handle(), kRunOnUiThreadMessage, 0, reinterpret_cast<qintptr>(&function));
}

void CRunStatusPage::ShowRunMessage(const QString& text) {
  RunOnUiThread([this, &text] { ShowMessage(this, text); });
}

void CRunStatusPage::SendRunCounter(quintptr code, qintptr lParam) {
  win::SendMessage(window_.handle(), UM_RUNCOUNTER, code, lParam);
}

void CRunStatusPage::CountProcessed() {
  ++itemsProcessed_;
  SetProgressText();
}

void CRunStatusPage::IncrementCell(int column) {
  if (!currentRow_ || column < 0) return;
  currentRow_->setData(column, Qt::DisplayRole, currentRow_->data(column, Qt::DisplayRole).toInt() + 1);
}

RunFailures CRunStatusPage::Failures() const {
  return {mailboxesFailed_.load(), foldersFailed_.load(), itemsFailed_.load()};
}

void CRunStatusPage::OnUpdateCounter(quintptr code, qintptr lParam) {
  Q_UNUSED(lParam);
  if (code == RUN_ITEM_FAILED) ++itemsFailed_;
  for (const RunCounterRule& rule : counterRules_) {
    if (rule.code != code) continue;
    if (rule.countsSeen) ++itemsSeen_;
    if (rule.countsProcessed) ++itemsProcessed_;
    IncrementCell(rule.column);
    if (rule.countsProcessed) SetProgressText();
    return;
  }
}

void CRunStatusPage::Pump() { PumpMessages(); }

// --- The worker's walk ---

void CRunStatusPage::RunWorker() {
  if (!BeginRun()) {
    state_.FailRun();
  } else {
    for (const RunFolderNode& mailbox : sourceRoot_.children) {
      if (!state_.WalkGoesOn(false)) break;
      if (!mailbox.hasCheckedItem || !OpenTopLevelItem(mailbox)) continue;
      ProcessTreeItem(mailbox);
      CloseTopLevelItem(mailbox);
      state_.EndTopLevelItem();
    }
    EndRun();
  }
  // Every grid update is done before the completion can be handled.
  RunOnUiThread([this] {
    CloseCurrentRow();
    skipButton_->setEnabled(false);
  });
  currentSourceItem_ = nullptr;
  state_.EndWalk();
  win::PostMessage(window_.handle(), UM_RUNCOMPLETE, 0, 0);
}

void CRunStatusPage::ProcessTreeItem(const RunFolderNode& node) {
  if (node.checked) ProcessFolder(node, false);
  for (const RunFolderNode& child : node.children) {
    if (!state_.WalkGoesOn(true)) break;
    ProcessTreeItem(child);
  }
}

void CRunStatusPage::ProcessFolder(const RunFolderNode& node, bool noTransfer) {
  if (!node.IsFolder() || state_.IsStopping()) return;
  currentSourceItem_ = &node;
  folderRefusal_.clear();
  const RunFolderRow row = PrepareFolderTarget(node);
  if (!reader_) return;
  AddFolderRow(row, folderRefusal_);
  if (noTransfer || !folderRefusal_.isEmpty()) return;
  state_.WaitWhilePaused();
  if (state_.IsStopping()) return;
  RunOnUiThread([this] { skipButton_->setEnabled(true); });
  if (!state_.BeginFolder()) return;
  reader_->SetNotifyWindow(window_.handle());
  QString errorText;
  const TransferResult result = reader_->StartFolderTransfer(node.folderPath, errorText);
  RunOnUiThread([this] { FinishFolderItems(); });
  if (result != TransferResult::Transferred) state_.NoteFolderFailed();
  if (result == TransferResult::ReaderGone) {
    // Every folder after this one would fail the same way: the run ends here, failed.
    state_.FailRun();
    if (!state_.IsClosing()) ShowRunMessage(errorText);
  }
  RunOnUiThread([this] { skipButton_->setEnabled(!state_.IsStopping() && !state_.HasFailed()); });
}

void CRunStatusPage::AddFolderRow(const RunFolderRow& row, const QString& refusal) {
  RunOnUiThread([this, &row, &refusal] {
    CloseCurrentRow();
    QTreeWidgetItem* group = RowGroup();
    auto* item = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(grid_);
    ui::ShowWholeCellText(*item, kSourceColumn, ShownFolderPath(row.sourceFolder));
    ui::ShowWholeCellText(*item, kTargetColumn, ShownFolderPath(row.targetFolder));
    for (int column = kTargetColumn + 1; column < statusColumn_; ++column) item->setData(column, Qt::DisplayRole, 0);
    if (!refusal.isEmpty()) {
      ui::ShowWholeCellText(*item, statusColumn_, refusal);
      ++foldersFailed_;
      currentRow_ = nullptr;
      return;
    }
    item->setText(statusColumn_, kRunningText);
    currentRow_ = item;
    state_.OpenFolderRow();
  });
}

void CRunStatusPage::CloseCurrentRow() {
  if (!currentRow_) return;
  switch (state_.CurrentFolderEnd()) {
    case RunState::FolderEnd::Completed: ui::ShowWholeCellText(*currentRow_, statusColumn_, kCompletedText); break;
    case RunState::FolderEnd::Skipped: ui::ShowWholeCellText(*currentRow_, statusColumn_, kSkippedText); break;
    case RunState::FolderEnd::Failed:
      ui::ShowWholeCellText(*currentRow_, statusColumn_, kFailedText);
      if (rowCountedFailed_ != currentRow_) ++foldersFailed_;
      rowCountedFailed_ = currentRow_;
      break;
  }
}

// --- Handlers on the user-interface thread ---

void CRunStatusPage::FailCurrentFolder() { state_.FailFolder(false); }

void CRunStatusPage::FailCurrentTopLevelItem() { state_.FailFolder(true); }

void CRunStatusPage::ContinueFolderInNewRow() {
  if (const RunFolderNode* folder = currentSourceItem_.load()) ProcessFolder(*folder, true);
}

qintptr CRunStatusPage::OnMessage(quint32 message, quintptr wParam, qintptr lParam) {
  switch (message) {
    case kRunOnUiThreadMessage:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return 0;
    case UM_READERNOTIFY:
      return OnItemReceived(wParam, reinterpret_cast<const ST_GW_ITEM_INFO*>(lParam));
    case UM_RUNCOUNTER:
      if (wParam == RUN_ITEM_COUNT) {
        if (lParam == kRunFolderNotFound) state_.NoteFolderFailed();
      } else {
        OnUpdateCounter(wParam, lParam);
      }
      return 0;
    case UM_RUNCOMPLETE:
      OnProcessCompleteMessage();
      return 0;
  }
  return OnPageMessage(message, wParam, lParam);
}

qintptr CRunStatusPage::OnItemReceived(quintptr code, const ST_GW_ITEM_INFO* item) {
  if (state_.IsClosing()) return 0;
  Pump();
  if (IsPumpOnlyNotice(code) || !item) return 0;
  HandleItem(*item);
  return 0;
}

void CRunStatusPage::OnProcessCompleteMessage() {
  if (worker_.joinable()) worker_.join();
  if (state_.IsClosing()) return;
  OnProcessComplete();
}

void CRunStatusPage::OnProcessComplete() {
  state_.Complete();
  QString text = RunCompletedText(Failures());
  if (state_.HasFailed())
    text = QStringLiteral("Process could not be completed.");
  else if (state_.IsStopping())
    text = RunStoppedText(Failures());
  SetRunState(RUN_STATE_RUN);
  Sheet()->PostWizardButtons(ui::kWizardFinish);
  QPushButton* cancel = Sheet()->CancelButton();
  cancel->setText(QStringLiteral("Cancel"));
  cancel->setEnabled(false);
  skipButton_->setEnabled(false);
  ShowMessage(this, text);
}

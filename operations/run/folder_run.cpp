#include "operations/run/folder_run.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSet>
#include <QThread>

#include "operations/run/run_reader.h"
#include "platform/win/messages.h"

namespace {

// Private to the run's window: lParam points at the function to run on its owner thread.
constexpr quint32 kRunOnUiThreadMessage = 0x7F01;

const QString kNotExportedText = QStringLiteral("Not exported");

// What a stop or a skip left of a folder: how many of its items, where the reader said how many
// it holds.
QString CutShortFolderText(qintptr itemCount, int itemsLeft, int itemsTaken) {
  if (itemCount >= 0)
    return QStringLiteral("%1 of its %2 items %3 not exported.")
        .arg(itemsLeft)
        .arg(itemCount)
        .arg(QLatin1String(itemsLeft == 1 ? "was" : "were"));
  if (itemsTaken <= 0) return QStringLiteral("None of its items were exported.");
  return QStringLiteral("Its items after the first %1 were not exported.").arg(itemsTaken);
}

// How the log words a row that did not complete.
const char* LoggedEnd(RunState::FolderEnd end) {
  switch (end) {
    case RunState::FolderEnd::Skipped: return "skipped";
    case RunState::FolderEnd::Failed: return "failed";
    case RunState::FolderEnd::Stopped: return "stopped";
    case RunState::FolderEnd::Completed: break;
  }
  return "completed";
}

// The shown paths of the folders the run takes in and of each mailbox it takes anything of: a
// folder the login left out below one of them is the run's to count.
void AddRunPaths(const RunFolderNode& node, const QString& path, QSet<QString>& paths) {
  if (node.IsFolder() ? node.checked : node.hasCheckedItem) paths.insert(path);
  for (const RunFolderNode& child : node.children) AddRunPaths(child, path + u'\\' + child.text, paths);
}

}  // namespace

FolderRun::FolderRun(FolderRunKind& kind, FolderRunView& view)
    : kind_(kind), view_(view), uiThread_(QThread::currentThread()), state_([this](int runState) {
        if (reader_) reader_->SendRunState(runState);
      }) {
  window_.setMessageHandler(
      [this](quint32 message, quintptr wParam, qintptr lParam) { return OnMessage(message, wParam, lParam); });
}

FolderRun::~FolderRun() { StopWorker(); }

void FolderRun::Start(RunFolderNode sourceRoot, const QString& runName) {
  log_.Begin(runName);
  // Their items reach no output: they fail with the run, by name in its log.
  if (reader_) {
    QSet<QString> runPaths;
    for (const RunFolderNode& mailbox : sourceRoot.children) AddRunPaths(mailbox, mailbox.text, runPaths);
    for (const reader::LeftOutFolder& folder : reader_->LeftOutFolders()) {
      if (!runPaths.contains(folder.path)) continue;
      log_.FolderNotCompleted(folder.path, QStringLiteral("left out at login"), folder.detail);
      ++foldersFailed_;
    }
  }
  sourceRoot_ = std::move(sourceRoot);
  state_.BeginWalk();
  worker_ = std::thread([this] { RunWorker(); });
}

void FolderRun::StopWorker() {
  if (!worker_.joinable()) return;
  state_.Close();
  // The worker may be waiting for this thread (a grid update, a question), or for the reader,
  // which may be waiting inside an announcement to this run: both are served here. The worker's
  // last act, posting the completion, wakes this wait once the walk is over.
  while (state_.phase() == RunState::Phase::Walking) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The completion served above may have joined it already.
  if (worker_.joinable()) worker_.join();
  if (reader_) reader_->SetNotifyWindow({});
}

void FolderRun::EndFromOutside(const QString& cause) {
  const RunState::Phase phase = state_.phase();
  // A run not started has nothing to log; a completed one logged its end.
  if (phase == RunState::Phase::Ready || phase == RunState::Phase::Completed || state_.IsClosing()) return;
  log_.Message(cause);
  state_.Close();
  CloseCurrentRow();
  log_.End(EndedFromOutsideText(cause, ItemsProcessedOrFiltered(), Failures()));
}

void FolderRun::RunOnUiThread(const std::function<void()>& function) {
  if (QThread::currentThread() == uiThread_) {
    function();
    return;
  }
  win::SendMessage(window_.handle(), kRunOnUiThreadMessage, 0, reinterpret_cast<qintptr>(&function));
}

void FolderRun::SendRunCounter(quintptr code, qintptr lParam) {
  win::SendMessage(window_.handle(), UM_RUNCOUNTER, code, lParam);
}

void FolderRun::FailItem(const ST_GW_ITEM_INFO& item, const QString& reason, qintptr lParam) {
  RunOnUiThread([&] { NoteFailedItem(item.subject, reason); });
  SendRunCounter(RUN_ITEM_FAILED, lParam);
}

void FolderRun::NoteFailedItem(const QString& subject, const QString& reason) {
  if (currentRow_) rowFailedItems_.Add(subject, reason);
  log_.ItemFailed(rowFolder_, subject, reason);
}

void FolderRun::FailCurrentFolder(bool wholeTopLevelItem, const QString& reason) {
  if (!reason.isEmpty()) rowFailure_ = reason;
  state_.FailFolder(wholeTopLevelItem);
}

void FolderRun::ShowRunMessage(const QString& text) {
  RunOnUiThread([this, &text] {
    log_.Message(text);
    view_.ShowMessageBox(text);
  });
}

void FolderRun::ApplyCounterRule(quintptr code) {
  if (code == RUN_ITEM_FAILED) ++itemsFailed_;
  if (currentRow_) {
    if (code == RUN_ITEM_SEEN) ++rowItems_.seen;
    if (code == RUN_ITEM_FILTERED) ++rowItems_.filtered;
    if (code == RUN_ITEM_FAILED) ++rowItems_.failed;
  }
  for (const RunCounterRule& rule : counterRules_) {
    if (rule.code != code) continue;
    if (rule.countsSeen) ++itemsSeen_;
    if (rule.countsProcessed) ++itemsProcessed_;
    IncrementCell(rule.column);
    if (rule.countsProcessed) view_.ProgressChanged();
    return;
  }
}

void FolderRun::CountProcessed() {
  ++itemsProcessed_;
  view_.ProgressChanged();
}

void FolderRun::IncrementCell(int column) {
  if (currentRow_ && column >= 0) view_.CellCounted(column);
}

RunFailures FolderRun::Failures() const {
  RunFailures failures;
  failures.mailboxes = mailboxesFailed_.load();
  failures.folders = foldersFailed_.load();
  failures.items = itemsFailed_.load();
  failures.foldersNotExported = foldersNotExported_.load();
  failures.foldersStopped = foldersStopped_.load();
  failures.itemsLeftByStop = itemsLeftByStop_.load();
  failures.foldersSkipped = foldersSkipped_.load();
  failures.itemsLeftBySkip = itemsLeftBySkip_.load();
  failures.itemsLeftByFailure = itemsLeftByFailure_.load();
  failures.foldersStoppedWhole = foldersStoppedWhole_.load();
  failures.foldersSkippedWhole = foldersSkippedWhole_.load();
  return failures;
}

// --- The worker's walk ---

void FolderRun::RunWorker() {
  if (!kind_.BeginRun()) {
    state_.FailRun();
  } else {
    for (const RunFolderNode& mailbox : sourceRoot_.children) {
      if (!state_.WalkGoesOn()) break;
      if (mailbox.hasCheckedItem) ProcessTopLevelItem(mailbox);
    }
    kind_.EndRun();
  }
  // Every grid update is done before the completion can be handled.
  RunOnUiThread([this] {
    CloseCurrentRow();
    view_.SkipAllowed(false);
  });
  currentSourceItem_ = nullptr;
  state_.EndWalk();
  win::PostMessage(window_.handle(), UM_RUNCOMPLETE, 0, 0);
}

void FolderRun::ProcessTopLevelItem(const RunFolderNode& mailbox) {
  if (state_.HasLostReader()) {
    // Nothing more can be read: the mailbox is not opened, its folders are only accounted for.
    kind_.LeaveTopLevelItem(mailbox);
    ProcessTreeItem(mailbox);
    return;
  }
  const TopLevelOpening opening = kind_.OpenTopLevelItem(mailbox);
  if (opening == TopLevelOpening::LeftOut) return;
  if (opening == TopLevelOpening::Failed) state_.FailTopLevelItem();
  ProcessTreeItem(mailbox);
  if (opening == TopLevelOpening::Opened) kind_.CloseTopLevelItem(mailbox);
  if (state_.EndTopLevelItem()) ++mailboxesFailed_;
}

void FolderRun::ProcessTreeItem(const RunFolderNode& node) {
  if (node.checked) {
    // Once the top-level item failed, or the reader is gone, the walk only accounts for the
    // folders it leaves.
    if (state_.HasTopLevelItemFailed() || state_.HasLostReader())
      ReportFolderNotExported(node);
    else
      ProcessFolder(node, false);
  }
  for (const RunFolderNode& child : node.children) {
    if (!state_.WalkGoesOn()) break;
    ProcessTreeItem(child);
  }
}

void FolderRun::ProcessFolder(const RunFolderNode& node, bool noTransfer) {
  if (!node.IsFolder() || state_.IsStopping()) return;
  currentSourceItem_ = &node;
  folderRefusal_ = node.pathRefusal;
  // A folder that cannot be asked for gets no target folder: it would stay empty.
  const RunFolderRow row = folderRefusal_.isEmpty() ? kind_.PrepareFolderTarget(node) : kind_.NotExportedFolderRow(node);
  if (!reader_) return;
  AddFolderRow(row, node.folderPath, folderRefusal_, noTransfer);
  if (noTransfer || !folderRefusal_.isEmpty()) return;
  state_.WaitWhilePaused();
  if (state_.IsStopping()) return;
  RunOnUiThread([this] { view_.SkipAllowed(true); });
  if (!state_.BeginFolder()) return;
  reader_->SetNotifyWindow(window_.handle());
  QString errorText;
  const TransferResult result = reader_->StartFolderTransfer(node.folderPath, errorText);
  state_.EndFolderTransfer();
  kind_.FinishFolderItems();
  if (result != TransferResult::Transferred) {
    RunOnUiThread([this, &errorText, result] {
      rowFailure_ = errorText;
      rowReaderGone_ = result == TransferResult::ReaderGone;
    });
    state_.NoteFolderFailed();
  }
  if (result == TransferResult::ReaderGone) {
    // Every folder after this one would fail the same way: the run ends here, failed, and only
    // accounts for the folders it leaves.
    state_.LoseReader();
    if (!state_.IsClosing()) ShowRunMessage(errorText);
  }
  RunOnUiThread([this] { view_.SkipAllowed(!state_.IsStopping() && !state_.HasFailed()); });
}

void FolderRun::ReportFolderNotExported(const RunFolderNode& node) {
  if (!node.IsFolder() || state_.IsStopping()) return;
  const RunFolderRow row = kind_.NotExportedFolderRow(node);
  RunOnUiThread([this, &row, &node] {
    CloseCurrentRow();
    view_.RowAdded(row, kNotExportedText);
    currentRow_ = 0;
    ++foldersNotExported_;
    log_.FolderNotCompleted(node.folderPath, QStringLiteral("not exported"), {});
  });
}

void FolderRun::AddFolderRow(const RunFolderRow& row, const QString& loggedFolder, const QString& refusal,
                             bool continued) {
  RunOnUiThread([this, &row, &loggedFolder, &refusal, continued] {
    CloseCurrentRow();
    rowFolder_ = loggedFolder;
    if (!refusal.isEmpty()) {
      view_.RowAdded(row, refusal);
      ++foldersFailed_;
      currentRow_ = 0;
      log_.FolderNotCompleted(loggedFolder, QLatin1String(LoggedEnd(RunState::FolderEnd::Failed)), refusal);
      return;
    }
    currentRow_ = ++lastRow_;
    rowItems_ = {};
    rowFailedItems_.Clear();
    rowFailure_.clear();
    rowReaderGone_ = false;
    if (!continued) {
      folderItemCount_ = -1;
      folderItemsTaken_ = 0;
    }
    // Before the row shows: a skip confirmed while it reads running is this folder's.
    state_.OpenFolderRow(continued);
    view_.RowAdded(row, refusal);
  });
}

RunState::FolderEnd FolderRun::CurrentRowEnd(QString& detail) const {
  RunState::FolderEnd end = state_.CurrentFolderEnd();
  const int itemsLeft = folderItemCount_ >= 0 ? static_cast<int>(folderItemCount_ - folderItemsTaken_) : 0;
  const bool cutShort = end == RunState::FolderEnd::Stopped || end == RunState::FolderEnd::Skipped;
  // A stop or a skip that came once every item was announced cut nothing short.
  if (cutShort && folderItemCount_ >= 0 && itemsLeft <= 0) end = RunState::FolderEnd::Completed;
  // A folder whose every item failed (a full disk) did not complete; an empty one did.
  if (end == RunState::FolderEnd::Completed && rowItems_.EveryItemFailed()) end = RunState::FolderEnd::Failed;
  if (end == RunState::FolderEnd::Failed) {
    detail = rowFailure_;
    // A folder the reader's going cut short says what it left, as a stop does.
    if (rowReaderGone_ && folderItemCount_ >= 0 && itemsLeft > 0) {
      if (!detail.isEmpty()) detail += u' ';
      detail += CutShortFolderText(folderItemCount_, itemsLeft, folderItemsTaken_);
    }
  }
  if (end == RunState::FolderEnd::Stopped || end == RunState::FolderEnd::Skipped)
    detail = CutShortFolderText(folderItemCount_, itemsLeft, folderItemsTaken_);
  return end;
}

void FolderRun::AccountForRowEnd(RunState::FolderEnd end, const QString& detail) {
  if (accountedRow_ == currentRow_ && accountedEnd_ == end) return;
  accountedRow_ = currentRow_;
  accountedEnd_ = end;
  if (end == RunState::FolderEnd::Completed) return;
  const int itemsLeft = folderItemCount_ > folderItemsTaken_ ? static_cast<int>(folderItemCount_ - folderItemsTaken_) : 0;
  if (end == RunState::FolderEnd::Failed) {
    ++foldersFailed_;
    if (rowReaderGone_) itemsLeftByFailure_ += itemsLeft;
  }
  // Cut short before the reader said how many items it holds, and before it announced one.
  const bool leftWhole = folderItemCount_ < 0 && folderItemsTaken_ <= 0;
  if (end == RunState::FolderEnd::Stopped) {
    ++foldersStopped_;
    itemsLeftByStop_ += itemsLeft;
    if (leftWhole) ++foldersStoppedWhole_;
  }
  if (end == RunState::FolderEnd::Skipped) {
    ++foldersSkipped_;
    itemsLeftBySkip_ += itemsLeft;
    if (leftWhole) ++foldersSkippedWhole_;
  }
  log_.FolderNotCompleted(rowFolder_, QLatin1String(LoggedEnd(end)), detail);
}

void FolderRun::CloseCurrentRow() {
  if (!currentRow_) return;
  QString detail;
  const RunState::FolderEnd end = CurrentRowEnd(detail);
  AccountForRowEnd(end, detail);
  view_.RowClosed(end, detail, rowFailedItems_.Text());
}

void FolderRun::ContinueFolderInNewRow() {
  if (const RunFolderNode* folder = currentSourceItem_.load()) ProcessFolder(*folder, true);
}

// --- Handlers on the user-interface thread ---

qintptr FolderRun::OnMessage(quint32 message, quintptr wParam, qintptr lParam) {
  switch (message) {
    case kRunOnUiThreadMessage:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return 0;
    case UM_READERNOTIFY:
      OnItemReceived(wParam, reinterpret_cast<const ST_GW_ITEM_INFO*>(lParam));
      return 0;
    case UM_RUNCOUNTER:
      if (wParam == RUN_ITEM_COUNT) {
        if (lParam == kRunFolderNotFound)
          state_.NoteFolderFailed();
        else if (lParam >= 0)
          folderItemCount_ = lParam;
        state_.NoteItemCount();
      } else {
        kind_.OnUpdateCounter(wParam, lParam);
      }
      return 0;
    case UM_RUNCOMPLETE:
      if (worker_.joinable()) worker_.join();
      if (!state_.IsClosing()) OnProcessComplete();
      return 0;
  }
  return 0;
}

void FolderRun::OnItemReceived(quintptr code, const ST_GW_ITEM_INFO* item) {
  if (state_.IsClosing()) return;
  kind_.Pump();
  if (IsPumpOnlyNotice(code) || !item) return;
  // A skip held back for the count ends the folder before its first item.
  if (state_.ReleaseHeldSkip()) return;
  ++folderItemsTaken_;
  kind_.HandleItem(*item);
}

void FolderRun::OnProcessComplete() {
  state_.Complete();
  const RunEnd end = state_.HasFailed()     ? RunEnd::Failed
                     : state_.IsStopping() ? RunEnd::Stopped
                                           : RunEnd::Completed;
  const QString text = RunEndText(end, Failures());
  log_.End(text);
  SetRunState(RUN_STATE_RUN);
  view_.RunCompleted(WithLogRefusal(text, log_.Refusal()));
}

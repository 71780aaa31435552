// A run over the checked folders of a source tree, apart from the page that shows it. Started, a
// worker thread walks the tree: per folder the run's kind prepares its target, the run opens a
// row and asks the reader to announce the folder's items. The announcements arrive on the
// user-interface thread through the run's window, where the kind handles each item and counts it
// with UM_RUNCOUNTER. Skip, stop and pause go through the run state; the worker posts
// UM_RUNCOMPLETE once the walk is over. A folder the reader cannot serve whole fails, its row
// closing with the reader's text; a reader that is gone also ends the run, failed. A top-level
// item (mailbox) that cannot be opened, or that fails partway, counts failed and each of its
// checked folders not transferred gets a row that says so: a run that leaves a mailbox early, or
// whose reader is gone, still accounts for every folder it leaves. A folder a stop cuts short
// says so, with how many of its items the stop left; so does a folder a skip cuts short. Each failed item is named with its reason on
// its folder's row and in the run's log (RunLog), which also holds the folders that did not
// complete and the end. The view learns of rows, counters and the end through FolderRunView.
//
// Threads, in one place: the run is made on the user-interface thread, which owns its window.
// The worker runs BeginRun, OpenTopLevelItem, CloseTopLevelItem, EndRun, FinishFolderItems and
// PrepareFolderTarget (the last also on the user-interface thread, when a folder goes on in a new
// row). Everything else of the kind and every call to the view runs on the user-interface thread;
// the worker reaches it through RunOnUiThread, waiting until it has run. Counters and the run
// state may be read from either thread.
#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "model/item/item_info.h"
#include "operations/run/run_end_text.h"
#include "operations/run/row_failed_items.h"
#include "operations/run/run_folder_tree.h"
#include "operations/run/run_log.h"
#include "operations/run/open_runs.h"
#include "operations/run/run_messages.h"
#include "operations/run/run_state.h"
#include "platform/win/window.h"

class QThread;
class RunReader;

// What one UM_RUNCOUNTER code does: the cell of the current row it adds 1 to (-1 for none) and
// whether it counts in T (items seen) or S (processed or filtered, with the progress text).
struct RunCounterRule {
  quintptr code = 0;
  int column = -1;
  bool countsSeen = false;
  bool countsProcessed = false;
};

// The texts of the grid's first two columns for one folder.
struct RunFolderRow {
  QString sourceFolder;
  QString targetFolder;
};

// How a top-level item (mailbox) opened for the walk below it.
enum class TopLevelOpening {
  Opened,
  LeftOut,  // not walked, and not a failure
  Failed,   // not walked: it counts failed and its checked folders are reported not exported
};

// What a kind of run does at each step of the walk.
class FolderRunKind {
 public:
  virtual ~FolderRunKind() = default;
  // Worker, before the walk. False ends the run at once, reported as not completed.
  virtual bool BeginRun() = 0;
  // Worker, for each top-level item (mailbox) with a checked item below it.
  virtual TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) = 0;
  // Worker, after the walk below a top-level item that was opened.
  virtual void CloseTopLevelItem(const RunFolderNode& mailbox) = 0;
  // Worker, for each top-level item the walk reaches once the reader is gone: it is not opened,
  // and the rows of its folders, not exported, follow.
  virtual void LeaveTopLevelItem(const RunFolderNode& mailbox) = 0;
  // Worker, after the whole walk.
  virtual void EndRun() = 0;
  // Prepares the folder's target and gives its row's texts; FolderRun::RefuseFolder keeps the
  // folder from being transferred.
  virtual RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) = 0;
  // Worker: the row's texts of a folder not exported because its top-level item failed or the
  // reader is gone; nothing of its target is prepared.
  virtual RunFolderRow NotExportedFolderRow(const RunFolderNode& folder) = 0;
  // Inside the reader's announcement: one announced item. One that fails is counted through
  // FolderRun::FailItem; one the folder's end leaves behind through FolderRun::LeaveAnnouncedItem.
  virtual void HandleItem(const ST_GW_ITEM_INFO& item) = 0;
  // Worker, once the reader's transfer of the folder returned and before its row closes: the
  // kind finishes what it still holds of the folder's items. The user-interface thread is free
  // meanwhile, however long that takes.
  virtual void FinishFolderItems() = 0;
  // One counter code; FolderRun::ApplyCounterRule counts it as the rules say.
  virtual void OnUpdateCounter(quintptr code, qintptr lParam) = 0;
  // Dispatches what waits for the user-interface thread.
  virtual void Pump() = 0;
};

// What the page shows of the run. User-interface thread.
class FolderRunView {
 public:
  virtual ~FolderRunView() = default;
  // A row for a folder: running, or refused with the reason.
  virtual void RowAdded(const RunFolderRow& row, const QString& refusal) = 0;
  // The current row's status; a row may close more than once. detail: why a failed row failed,
  // in the reader's words, or what a stop or a skip left of a folder it cut short; empty when there is nothing to
  // add. failedItems: the lines that name the row's failed items (RowFailedItems), if any.
  virtual void RowClosed(RunState::FolderEnd end, const QString& detail, const QString& failedItems) = 0;
  // Adds 1 to a cell of the current row.
  virtual void CellCounted(int column) = 0;
  // S or T changed.
  virtual void ProgressChanged() = 0;
  virtual void SkipAllowed(bool allowed) = 0;
  // A plain message box (OK).
  virtual void ShowMessageBox(const QString& text) = 0;
  // The completion was handled: the run's end text.
  virtual void RunCompleted(const QString& text) = 0;
};

class FolderRun : private OpenRun {
 public:
  FolderRun(FolderRunKind& kind, FolderRunView& view);
  // Stops the run and waits for the worker.
  ~FolderRun();
  FolderRun(const FolderRun&) = delete;
  FolderRun& operator=(const FolderRun&) = delete;

  // --- User-interface thread ---
  // Before Start: the reader (not owned) and how counter codes count.
  void SetReader(RunReader* reader) { reader_ = reader; }
  RunReader* Reader() const { return reader_; }
  void SetCounterRules(QList<RunCounterRule> rules) { counterRules_ = std::move(rules); }
  // Starts the run's log under the run's name and the worker's walk over the tree's top-level
  // items.
  void Start(RunFolderNode sourceRoot, const QString& runName);
  bool HasStarted() const { return state_.phase() != RunState::Phase::Ready; }
  // Stops the run as a confirmed stop does, answers nothing more to the reader and joins the
  // worker, serving the user-interface thread's events until the worker's end wakes it. Safe to
  // repeat; never from inside the run's own message handlers, whose sender may be the worker.
  void StopWorker();
  // Tidemark ends from outside: the run closes as StopWorker's does; the folder it cuts short,
  // the cause and the end are logged now, and nothing the reader's going causes after.
  void EndFromOutside(const QString& cause) override;
  // Logged while the run has not ended.
  void LogQuestion(const QString& question, const QString& answer) override { log_.Question(question, answer); }
  // The stop the user confirmed: no further folder starts, the current one ends.
  void Stop() { state_.Stop(); }
  // The skip question opens, and its answer: true when the folder ends now as skipped.
  void AskSkip() { state_.AskSkip(); }
  bool AnswerSkip(bool yes) { return state_.AnswerSkip(yes); }
  // Applies the rule of the code: counters, the current row's cell and the progress.
  void ApplyCounterRule(quintptr code);
  // S + 1, for an item a kind ends in a way no counter rule covers.
  void CountProcessed();
  // Adds 1 to a cell of the current row; nothing without one.
  void IncrementCell(int column);
  // The progress text again, for counts that changed without it.
  void ShowProgress() { view_.ProgressChanged(); }
  // The current folder ends; its row reads failed, with the reason when one is given. With
  // wholeTopLevelItem the top-level item it is in fails: the rest of its folders are reported not
  // exported.
  void FailCurrentFolder(bool wholeTopLevelItem, const QString& reason = {});
  // Inside HandleItem: the folder ended (a stop or a skip) before the announced item was taken; it
  // is neither counted nor failed, and counts among the items the stop left.
  void LeaveAnnouncedItem() { --folderItemsTaken_; }
  // Closes the current folder's row and goes on with the same folder in a new row, after
  // preparing its target again.
  void ContinueFolderInNewRow();

  // --- Worker ---
  // Inside PrepareFolderTarget: the folder's target could not be prepared. Its row shows the
  // reason and the folder is not transferred.
  void RefuseFolder(const QString& reason) { folderRefusal_ = reason; }

  // --- Either thread ---
  // Runs the function on the user-interface thread and returns when it has run.
  void RunOnUiThread(const std::function<void()>& function);
  // Counts one code as the reader's counts do.
  void SendRunCounter(quintptr code, qintptr lParam = 0);
  // Counts the item failed (RUN_ITEM_FAILED with lParam) and names it, with the reason, on the
  // current row and in the run's log.
  void FailItem(const ST_GW_ITEM_INFO& item, const QString& reason, qintptr lParam = 0);
  // The reader was told to end the current folder (a stop, a skip, or a failure that ended it):
  // what it cuts short then is no failure of the item.
  bool FolderEnding() const { return state_.Get() == RUN_STATE_STOP; }
  // A plain message box, on the user-interface thread; the log holds its text as well.
  void ShowRunMessage(const QString& text);
  // Sets the run state and mirrors it to the reader.
  void SetRunState(int state) { state_.Set(state); }
  int GetRunState() const { return state_.Get(); }
  void WaitWhilePaused() const { state_.WaitWhilePaused(); }
  bool IsCompleted() const { return state_.phase() == RunState::Phase::Completed; }
  bool IsStopping() const { return state_.IsStopping(); }
  // T and S.
  int ItemsSeen() const { return itemsSeen_.load(); }
  int ItemsProcessedOrFiltered() const { return itemsProcessed_.load(); }
  // What failed so far: items counted RUN_ITEM_FAILED, rows that closed failed or were refused,
  // top-level items that failed, folders reported not exported, the folder a stop cut short and
  // the folders skips cut short.
  RunFailures Failures() const;
  // The run's log file; empty without one.
  QString LogPath() const { return log_.Path(); }
  // The folder being walked; none outside a folder.
  const RunFolderNode* CurrentSourceItem() const { return currentSourceItem_.load(); }
  win::WindowHandle WindowHandle() const { return window_.handle(); }

 private:
  // The items counted on the current row.
  struct RowItemCounts {
    int seen = 0;
    int filtered = 0;
    int failed = 0;
    // Items were tried and not one of them made it.
    bool EveryItemFailed() const { return failed > 0 && failed >= seen - filtered; }
  };

  void RunWorker();
  void ProcessTopLevelItem(const RunFolderNode& mailbox);
  void ProcessTreeItem(const RunFolderNode& node);
  void ProcessFolder(const RunFolderNode& node, bool noTransfer);
  void ReportFolderNotExported(const RunFolderNode& node);
  // loggedFolder: the folder's whole reader path, mailbox first, as the log names it.
  void AddFolderRow(const RunFolderRow& row, const QString& loggedFolder, const QString& refusal, bool continued);
  void CloseCurrentRow();
  // How the current row ends, and why or what it left.
  RunState::FolderEnd CurrentRowEnd(QString& detail) const;
  // Counts and logs how a row ended, once per row and end.
  void AccountForRowEnd(RunState::FolderEnd end, const QString& detail);
  void NoteFailedItem(const QString& subject, const QString& reason);
  qintptr OnMessage(quint32 message, quintptr wParam, qintptr lParam);
  void OnItemReceived(quintptr code, const ST_GW_ITEM_INFO* item);
  void OnProcessComplete();

  FolderRunKind& kind_;
  FolderRunView& view_;
  QThread* const uiThread_;
  win::Window window_;
  RunReader* reader_ = nullptr;
  QList<RunCounterRule> counterRules_;
  RunFolderNode sourceRoot_;

  // User-interface thread: the current row, by number (0 for none), and the last row closed with
  // how it ended then, as a row may be closed more than once.
  int currentRow_ = 0;
  int lastRow_ = 0;
  int accountedRow_ = 0;
  RunState::FolderEnd accountedEnd_ = RunState::FolderEnd::Completed;
  RowItemCounts rowItems_;
  RowFailedItems rowFailedItems_;
  // The folder of the row opened last, as the log names it: its whole reader path, mailbox first,
  // whatever the row shows.
  QString rowFolder_;
  // Why the reader could not serve the current row's folder; empty when it could. And whether the
  // reader's going cut it short.
  QString rowFailure_;
  bool rowReaderGone_ = false;
  // The current folder, over all its rows: the items the reader said it holds (-1 before it said)
  // and those the run took of its announcements.
  qintptr folderItemCount_ = -1;
  int folderItemsTaken_ = 0;
  RunLog log_;
  // Worker: why the folder being prepared is not transferred; empty when it is.
  QString folderRefusal_;

  // Shared between the two threads.
  RunState state_;
  std::atomic<const RunFolderNode*> currentSourceItem_{nullptr};
  std::atomic<int> itemsSeen_{0};
  std::atomic<int> itemsProcessed_{0};
  std::atomic<int> itemsFailed_{0};
  std::atomic<int> foldersFailed_{0};
  std::atomic<int> mailboxesFailed_{0};
  std::atomic<int> foldersNotExported_{0};
  std::atomic<int> foldersStopped_{0};
  std::atomic<int> itemsLeftByStop_{0};
  std::atomic<int> foldersSkipped_{0};
  std::atomic<int> itemsLeftBySkip_{0};
  std::atomic<int> itemsLeftByFailure_{0};
  std::atomic<int> foldersStoppedWhole_{0};
  std::atomic<int> foldersSkippedWhole_{0};
  std::thread worker_;
};

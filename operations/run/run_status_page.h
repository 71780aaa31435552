// The frame that every run page of the save and export wizards shares. Activated, it copies its
// inputs and starts a worker thread that walks the checked folders of the source tree: per folder
// the page prepares its target, the frame adds a grid row and asks the reader to announce the
// folder's items. The announcements arrive on the user-interface thread, where the page handles
// each item and counts it with UM_RUNCOUNTER. Skip, stop and pause go through the run state; the
// worker posts UM_RUNCOMPLETE once the walk is over. A reader that is gone fails its folder and
// ends the run, failed. RunState holds what the two threads share of the run.
//
// Threads: widgets are touched only on the user-interface thread; the worker reaches the grid
// through RunOnUiThread. Hooks say on which thread they run.
#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "model/item/item_info.h"
#include "operations/run/run_end_text.h"
#include "operations/run/run_folder_tree.h"
#include "operations/run/run_messages.h"
#include "operations/run/run_state.h"
#include "operations/source/item_filter.h"
#include "platform/ui/wizard_sheet.h"
#include "platform/win/window.h"

class CSourceFolderTree;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RunReader;

struct RunGridColumn {
  QString title;
  int width = 60;
};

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

class CRunStatusPage : public ui::WizardPage {
  Q_OBJECT

 public:
  // Object names of the page's controls, after their control IDs.
  static constexpr char kProgressTextName[] = "ctl1132";
  static constexpr char kSkipButtonName[] = "ctl1133";
  static constexpr char kGridName[] = "ctl1";

  // Grid columns every run page has: source and target first, the status last.
  static constexpr int kSourceColumn = 0;
  static constexpr int kTargetColumn = 1;

  explicit CRunStatusPage(QWidget* parent = nullptr);
  // Stops the run and waits for the worker. A page whose hooks use its own members calls
  // StopWorker first in its own destructor; the wizard sheets do so for their run pages.
  ~CRunStatusPage() override;

  void OnInitDialog() override;
  // Copies the inputs and starts the worker (once per page).
  void OnSetActive() override;

  // Before activation: the reader to use in place of the folder page's bridge (not owned).
  void SetReader(RunReader* reader) { reader_ = reader; }

  // Sets the run state and mirrors it to the reader.
  void SetRunState(int state) { state_.Set(state); }
  int GetRunState() const { return state_.Get(); }
  bool IsCompleted() const { return state_.phase() == RunState::Phase::Completed; }
  bool IsStopping() const { return state_.IsStopping(); }
  // T and S.
  int ItemsSeen() const { return itemsSeen_.load(); }
  int ItemsProcessedOrFiltered() const { return itemsProcessed_.load(); }
  // What failed so far: items counted RUN_ITEM_FAILED, rows that closed failed or were refused,
  // and mailboxes the page counted failed.
  RunFailures Failures() const;

  // The stop the user confirmed: no further folder starts, the current one ends.
  void ConfirmedStop();
  // The sheet's controls after a confirmed stop.
  virtual void EnterStoppingState();

  // Handler of "Skip Process": asks, then ends the current folder.
  void OnSkipProcess();
  // Returns once the run state is no longer RUN_STATE_PAUSED; sleeps meanwhile.
  void WaitWhilePaused() const { state_.WaitWhilePaused(); }
  virtual QString GetProgressText(int processed) const;

  // Stops the run as a confirmed stop does, answers nothing more to the reader and joins the
  // worker, serving the user-interface thread's events until the worker's end wakes it. Safe to
  // repeat; never from inside the page's own message handlers, whose sender may be the worker.
  void StopWorker();

  QTreeWidget* Grid() const { return grid_; }
  QLabel* ProgressLabel() const { return progressText_; }
  QPushButton* SkipButton() const { return skipButton_; }

 protected:
  // --- Hooks ---
  // The grid's columns, in order; the last is the status.
  virtual QList<RunGridColumn> GridColumns() const = 0;
  // How UM_RUNCOUNTER codes count; codes without a rule do nothing.
  virtual QList<RunCounterRule> CounterRules() const = 0;
  // User-interface thread, on activation before the tree is copied: the page's own inputs from
  // its sheet's other pages (the folder and filter pages are read by the frame).
  virtual void TakeInputs() {}
  // Worker, before the walk. False ends the run at once, reported as not completed.
  virtual bool BeginRun() { return true; }
  // Worker, for each top-level item (mailbox) with a checked item below it. False leaves it out.
  virtual bool OpenTopLevelItem(const RunFolderNode& mailbox) {
    Q_UNUSED(mailbox);
    return true;
  }
  // Worker, after the walk below a top-level item that was opened.
  virtual void CloseTopLevelItem(const RunFolderNode& mailbox) { Q_UNUSED(mailbox); }
  // Worker, after the whole walk.
  virtual void EndRun() {}
  // Prepares the folder's target and gives its row's texts. Worker; on the user-interface
  // thread when a handler continues the folder in a new row (ContinueFolderInNewRow).
  virtual RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) = 0;
  // User-interface thread, inside the reader's announcement: one announced item.
  virtual void HandleItem(const ST_GW_ITEM_INFO& item) = 0;
  // User-interface thread, once the reader's transfer of the folder returned and before its row
  // closes: the page finishes what it still holds of the folder's items.
  virtual void FinishFolderItems() {}
  // User-interface thread: one counter code; the default applies CounterRules.
  virtual void OnUpdateCounter(quintptr code, qintptr lParam);
  // User-interface thread: the row that groups the folder rows added now; none puts them at the
  // top level of the grid.
  virtual QTreeWidgetItem* RowGroup() { return nullptr; }
  // User-interface thread: a message for the page's window that the frame does not handle.
  virtual qintptr OnPageMessage(quint32 message, quintptr wParam, qintptr lParam) {
    Q_UNUSED(message);
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    return 0;
  }
  // User-interface thread, once the worker has ended: the final message.
  virtual void OnProcessComplete();
  // Dispatches what waits for the user-interface thread.
  virtual void Pump();

  // --- What the hooks use ---
  // The folder page's tree and the filter page's criteria, copied on activation.
  CSourceFolderTree* SourceTree() const { return sourceTree_; }
  const ST_ITEM_FILTER* Filter() const { return filter_; }
  int UseFolderMapping() const { return useFolderMapping_; }
  // None when the folder page had no bridge and none was set.
  RunReader* Reader() const { return reader_; }
  win::WindowHandle WindowHandle() const { return window_.handle(); }
  // The folder being exported; none outside a folder.
  const RunFolderNode* CurrentSourceItem() const { return currentSourceItem_.load(); }

  // Runs the function on the user-interface thread and returns when it has run.
  void RunOnUiThread(const std::function<void()>& function);
  // A plain message box (OK) on the user-interface thread.
  void ShowRunMessage(const QString& text);
  // Counts one code as the reader's and the page's own counters do.
  void SendRunCounter(quintptr code, qintptr lParam = 0);
  // Adds 1 to a cell of the current row; nothing without one. User-interface thread.
  void IncrementCell(int column);
  void SetProgressText();
  // S + 1 and the progress text, for an item a page ends in a way no counter rule covers.
  void CountProcessed();
  // Either thread: a mailbox of the source tree could not be exported at all.
  void CountFailedMailbox() { ++mailboxesFailed_; }

  // Worker, inside PrepareFolderTarget: the folder's target could not be prepared. Its row shows
  // the reason and the folder is not transferred.
  void RefuseFolder(const QString& reason) { folderRefusal_ = reason; }

  // User-interface thread: the current folder ends; its row reads failed.
  void FailCurrentFolder();
  // User-interface thread: the current folder ends, and the walk leaves its top-level item; the
  // folder's row reads failed.
  void FailCurrentTopLevelItem();
  // User-interface thread: closes the current folder's row and goes on with the same folder in a
  // new row, after preparing its target again.
  void ContinueFolderInNewRow();

 private:
  void RunWorker();
  void ProcessTreeItem(const RunFolderNode& node);
  void ProcessFolder(const RunFolderNode& node, bool noTransfer);
  void AddFolderRow(const RunFolderRow& row, const QString& refusal);
  void CloseCurrentRow();
  qintptr OnMessage(quint32 message, quintptr wParam, qintptr lParam);
  qintptr OnItemReceived(quintptr code, const ST_GW_ITEM_INFO* item);
  void OnProcessCompleteMessage();

  win::Window window_;
  QLabel* progressText_ = nullptr;
  QTreeWidget* grid_ = nullptr;
  QPushButton* skipButton_ = nullptr;
  QTreeWidgetItem* currentRow_ = nullptr;
  // The last row counted in foldersFailed_: a row may be closed more than once.
  const QTreeWidgetItem* rowCountedFailed_ = nullptr;
  int statusColumn_ = 0;
  // Worker: why the folder being prepared is not transferred; empty when it is.
  QString folderRefusal_;
  QList<RunCounterRule> counterRules_;

  CSourceFolderTree* sourceTree_ = nullptr;
  const ST_ITEM_FILTER* filter_ = nullptr;
  int useFolderMapping_ = 0;
  RunReader* reader_ = nullptr;
  std::unique_ptr<RunReader> bridgeReader_;
  RunFolderNode sourceRoot_;

  // Shared between the two threads.
  RunState state_;
  std::atomic<const RunFolderNode*> currentSourceItem_{nullptr};
  std::atomic<int> itemsSeen_{0};
  std::atomic<int> itemsProcessed_{0};
  std::atomic<int> itemsFailed_{0};
  std::atomic<int> foldersFailed_{0};
  std::atomic<int> mailboxesFailed_{0};
  std::thread worker_;
};

// The frame that every run page of the save and export wizards shares: the view of a FolderRun.
// Activated, it copies its inputs and starts the run over the checked folders of the source tree;
// it owns the grid, the progress text and "Skip Process", shows the rows, counters and end the run
// reports, and forwards skip, stop and pause to it. Each page supplies the run's steps by
// overriding the hooks below; the thread each runs on is the run's (folder_run.h).
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "model/item/item_info.h"
#include "operations/run/folder_run.h"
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

class CRunStatusPage : public ui::WizardPage, private FolderRunKind, private FolderRunView {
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
  ~CRunStatusPage() override;

  void OnInitDialog() override;
  // Copies the inputs and starts the worker (once per page).
  void OnSetActive() override;

  // Before activation: the reader to use in place of the folder page's bridge (not owned).
  void SetReader(RunReader* reader) { run_.SetReader(reader); }

  // Sets the run state and mirrors it to the reader.
  void SetRunState(int state) { run_.SetRunState(state); }
  int GetRunState() const { return run_.GetRunState(); }
  bool IsCompleted() const { return run_.IsCompleted(); }
  bool IsStopping() const { return run_.IsStopping(); }
  // T and S.
  int ItemsSeen() const { return run_.ItemsSeen(); }
  int ItemsProcessedOrFiltered() const { return run_.ItemsProcessedOrFiltered(); }
  // What failed so far (FolderRun::Failures).
  RunFailures Failures() const { return run_.Failures(); }
  // The run's log file; empty without one.
  QString LogPath() const { return run_.LogPath(); }

  // The stop the user confirmed: no further folder starts, the current one ends.
  void ConfirmedStop();
  // The sheet's controls after a confirmed stop.
  virtual void EnterStoppingState();

  // Handler of "Skip Process": asks, then ends the current folder.
  void OnSkipProcess();
  // Returns once the run state is no longer RUN_STATE_PAUSED; sleeps meanwhile.
  void WaitWhilePaused() const { run_.WaitWhilePaused(); }
  virtual QString GetProgressText(int processed) const;

  // Stops the run and joins its worker (FolderRun::StopWorker). A page whose hooks use its own
  // members calls it first in its own destructor; the wizard sheets do so for their run pages.
  void StopWorker() { run_.StopWorker(); }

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
  // User-interface thread: the row that groups the folder rows added now; none puts them at the
  // top level of the grid.
  virtual QTreeWidgetItem* RowGroup() { return nullptr; }
  // The run's steps (FolderRunKind); a page overrides those it needs.
  bool BeginRun() override { return true; }
  TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) override {
    Q_UNUSED(mailbox);
    return TopLevelOpening::Opened;
  }
  void CloseTopLevelItem(const RunFolderNode& mailbox) override { Q_UNUSED(mailbox); }
  void LeaveTopLevelItem(const RunFolderNode& mailbox) override { Q_UNUSED(mailbox); }
  void EndRun() override {}
  // The default shows the folder's source and target paths.
  RunFolderRow NotExportedFolderRow(const RunFolderNode& folder) override;
  void FinishFolderItems() override {}
  // The default applies CounterRules.
  void OnUpdateCounter(quintptr code, qintptr lParam) override;
  void Pump() override;

  // --- What the hooks use ---
  // The run the page shows; a page's work class counts and fetches through it.
  FolderRun& Run() { return run_; }
  // The folder page's tree and the filter page's criteria, copied on activation.
  CSourceFolderTree* SourceTree() const { return sourceTree_; }
  const ST_ITEM_FILTER* Filter() const { return filter_; }
  int UseFolderMapping() const { return useFolderMapping_; }
  // None when the folder page had no bridge and none was set.
  RunReader* Reader() const { return run_.Reader(); }
  win::WindowHandle WindowHandle() const { return run_.WindowHandle(); }
  // The folder being exported; none outside a folder.
  const RunFolderNode* CurrentSourceItem() const { return run_.CurrentSourceItem(); }

  // Runs the function on the user-interface thread and returns when it has run.
  void RunOnUiThread(const std::function<void()>& function) { run_.RunOnUiThread(function); }
  // A plain message box (OK) on the user-interface thread.
  void ShowRunMessage(const QString& text) { run_.ShowRunMessage(text); }
  // Counts one code as the reader's and the page's own counters do.
  void SendRunCounter(quintptr code, qintptr lParam = 0) { run_.SendRunCounter(code, lParam); }
  // Counts the item failed and names it with its reason (FolderRun::FailItem).
  void FailItem(const ST_GW_ITEM_INFO& item, const QString& reason, qintptr lParam = 0) {
    run_.FailItem(item, reason, lParam);
  }
  // Adds 1 to a cell of the current row; nothing without one. User-interface thread.
  void IncrementCell(int column) { run_.IncrementCell(column); }
  void SetProgressText();
  // S + 1 and the progress text, for an item a page ends in a way no counter rule covers.
  void CountProcessed() { run_.CountProcessed(); }

  // Worker, inside PrepareFolderTarget: the folder's target could not be prepared. Its row shows
  // the reason and the folder is not transferred.
  void RefuseFolder(const QString& reason) { run_.RefuseFolder(reason); }

  // User-interface thread: the current folder ends; its row reads failed, with the reason.
  void FailCurrentFolder(const QString& reason) { run_.FailCurrentFolder(false, reason); }
  // User-interface thread: the current folder ends, failed, and so does its top-level item: the
  // rest of its folders are reported not exported.
  void FailCurrentTopLevelItem() { run_.FailCurrentFolder(true); }
  // User-interface thread: closes the current folder's row and goes on with the same folder in a
  // new row, after preparing its target again.
  void ContinueFolderInNewRow() { run_.ContinueFolderInNewRow(); }

 private:
  // FolderRunView
  void RowAdded(const RunFolderRow& row, const QString& refusal) override;
  void RowClosed(RunState::FolderEnd end, const QString& detail, const QString& failedItems) override;
  void CellCounted(int column) override;
  void ProgressChanged() override { SetProgressText(); }
  void SkipAllowed(bool allowed) override;
  void ShowMessageBox(const QString& text) override;
  void RunCompleted(const QString& text) override;

  QLabel* progressText_ = nullptr;
  QTreeWidget* grid_ = nullptr;
  QPushButton* skipButton_ = nullptr;
  QTreeWidgetItem* currentRow_ = nullptr;
  int statusColumn_ = 0;

  CSourceFolderTree* sourceTree_ = nullptr;
  const ST_ITEM_FILTER* filter_ = nullptr;
  int useFolderMapping_ = 0;
  std::unique_ptr<RunReader> bridgeReader_;
  FolderRun run_{*this, *this};
};

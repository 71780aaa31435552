// What the two dialogs that save the item list's selected rows share: the target options, the
// rows taken when the dialog opens, Start, Cancel with its question, the progress and the worker
// thread that handles the rows one after the other.
//
// The worker reads only what Start fixed for it (the rows' identifiers and subjects, the folders
// and options) and the run state; every widget is changed on the user-interface thread, where
// the worker's reports arrive as queued calls. Each run keeps a log (RunLog) of the items that
// failed, with their reasons, of those a Wellhead gone mid-run left unreached, and of its end.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "operations/run/open_runs.h"
#include "operations/run/run_log.h"
#include "operations/run/run_messages.h"
#include "operations/save/save_target_group.h"

class CDlgGroupWiseData;
class CMailDllLoader;
class CMainFrame;
class CQvGWItem;
class CQvItemList;
class QLabel;
class QProgressBar;
class QPushButton;

class CListSaveDialog : public QDialog, private OpenRun {
  Q_OBJECT

 public:
  ~CListSaveDialog() override;

  bool IsIdle() const { return idle_; }
  // The log of the last run; empty before the first or without one.
  QString LogPath() const { return log_.Path(); }
  int RunState() const { return runState_.load(); }
  const QList<int>& SelectedRows() const { return selectedRows_; }

  // Once, when the dialog first shows: the frame's bridge and item list, the selected rows, the
  // target options.
  void OnInitDialog();
  // Start.
  void OnOK();
  // Closes the dialog when idle; otherwise asks whether to stop the run.
  void OnCancel();
  // Off while a run goes on: the options, Browse and Start (the target and Cancel stay).
  void EnableControls(bool enable);
  QString GetProgressText(int n) const;

  // Tidemark ends from outside: a run going on stops, and its log says why, how many rows it
  // handled and its end.
  void EndFromOutside(const QString& cause) override;
  void LogQuestion(const QString& question, const QString& answer) override;

  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 protected:
  // One selected row as Start found it in the item list.
  struct ListRow {
    bool exists = false;
    int kind = 0;  // the icon's image index: the item kind (8 a document reference)
    QString subject;
    QString itemId;  // the item ID, or an address-book entry's 1-based index
    int type = 0;    // 14 and 16 mark address-book entries
  };

  // What a run works from, fixed at Start.
  struct RunInputs {
    std::vector<ListRow> rows;
    QString targetFolder;
    QString baseFolder;
    // Why the base folder could not be made; every row then fails with it.
    QString baseFolderFailure;
    QString sourceFolder;  // the main window's selected folder, as the log names it
    bool byMessageDate = false;
    QString dateFormat;
    int option = 0;  // the save type, or the by-subject-name flag
    CDlgGroupWiseData* bridge = nullptr;
    CMailDllLoader* builder = nullptr;
  };

  // runName: the run as its log names it.
  CListSaveDialog(CMainFrame& frame, int dialogId, const QString& caption, const QString& runName,
                  const SaveTargetGroupOptions& options, QWidget* parent);

  // The dialog's own steps of Start before the worker runs (user-interface thread).
  virtual void OnStartRun() {}
  // The dialog's own option: the save type, or the by-subject-name flag.
  virtual int Option() const = 0;
  // The thread procedure's body (worker thread).
  virtual void RunThread(const RunInputs& inputs) = 0;
  // Lays out a text of the dialog's own above the progress text.
  void AddStatusText(QLabel* text);

  // Worker side.
  int WaitWhilePaused();
  // Fetches the row's item from Wellhead into item; false, with Wellhead's text, when that failed.
  // When Wellhead is gone (not running, or it left the request unanswered) the run cannot go on:
  // readerGoneText then tells why.
  static bool FetchRow(const RunInputs& inputs, const ListRow& row, CQvGWItem& item, QString& errorText,
                       QString* readerGoneText);
  // After a fetch that failed: the run was stopped, which cut it short; the row is no failure.
  bool IsStopped() const { return runState_.load() == RUN_STATE_STOP; }
  // The reason of a row whose item the list no longer held when the run started.
  static QString MissingRowReason() { return QStringLiteral("The item is no longer in the item list."); }
  // The row's item failed: the log names it with the reason.
  void LogFailedRow(const RunInputs& inputs, const ListRow& row, const QString& reason);
  // The folder of one item: the base folder, then its date's level when asked for.
  static QString ItemDateFolder(const RunInputs& inputs, const CQvGWItem& item);
  // Runs call on the user-interface thread once it gets there.
  void Post(std::function<void()> call);
  // Once at the end of a run: rowsReached rows were handled, failedItems of them failed, and
  // readerGoneText says why Wellhead was gone when it ended the run (empty when it did not). The
  // rows that run then left unreached are logged not exported, unless a stop ended it (a stop
  // leaves its rows as they are); the completion is posted.
  void FinishRun(const RunInputs& inputs, int rowsReached, int failedItems, const QString& readerGoneText);

  // Ends a run that is still going before its next row and waits for its thread. Each dialog's
  // destructor calls it, since the thread runs the dialog's own procedure.
  void StopWorker();

  // The end text as the wizards' run pages word it.
  void OnProcessComplete(int failedItems, int itemsNotExported, const QString& readerGoneText);
  void SetRunState(int state);
  void SetProgressPosition(int n);

  CMainFrame& frame_;
  bool idle_ = true;
  std::atomic<int> runState_;
  QList<int> selectedRows_;
  int rowsToProcess_ = 0;
  CDlgGroupWiseData* bridge_ = nullptr;
  CQvItemList* itemList_ = nullptr;
  QString baseFolder_;

  CSaveTargetGroup* group_;
  QProgressBar* progressBar_;
  QLabel* progressText_;
  QPushButton* startButton_;
  QPushButton* cancelButton_;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void JoinWorker();
  // Snapshot of the selected rows, taken on the user-interface thread.
  std::vector<ListRow> ReadSelectedRows() const;

  bool initialised_ = false;
  const QString runName_;
  // The current run: rows handled, as the progress last showed, and rows failed.
  int rowsHandled_ = 0;
  std::atomic<int> rowsFailed_{0};
  RunLog log_;
  std::thread worker_;
};

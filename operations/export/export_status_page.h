// The export-to-PST run page: each checked folder's items go into a folder chain of a PST file,
// a new file per mailbox or one existing file, continued in a further file when it reaches the
// split size. The page shows the run's grid and counters; the work is its PstExportRun's, which
// it drives from the frame's steps.
#pragma once

#include <memory>

#include "operations/export/export_pst_target.h"
#include "operations/export/pst_export_run.h"
#include "operations/run/run_status_page.h"

class CMailDllLoader;

class CExportStatusPage : public CRunStatusPage {
  Q_OBJECT

 public:
  // Grid columns.
  enum Column { kItemCountColumn = 2, kProcessedColumn, kFilteredColumn, kFailedColumn, kStatusColumn };
  // lParam of RUN_ITEM_FAILED for an item that was never created: it counts in S as well.
  static constexpr qintptr kFailedBeforeCreation = PstExportRun::kItemFailedBeforeCreation;

  explicit CExportStatusPage(QWidget* parent = nullptr);
  ~CExportStatusPage() override;

  // Before activation: the builder binding and the PST target the run uses.
  void SetBuilder(CMailDllLoader* builder) { run_.SetBuilder(builder); }
  void SetPstTarget(std::unique_ptr<ExportPstTarget> target) { run_.SetTarget(std::move(target)); }

 protected:
  QList<RunGridColumn> GridColumns() const override;
  QList<RunCounterRule> CounterRules() const override;
  void TakeInputs() override;
  bool BeginRun() override;
  TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) override;
  void CloseTopLevelItem(const RunFolderNode& mailbox) override;
  void EndRun() override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override;
  void HandleItem(const ST_GW_ITEM_INFO& item) override;
  void FinishFolderItems() override;
  void OnUpdateCounter(quintptr code, qintptr lParam) override;

  PstExportRun& ExportRun() { return run_; }

 private:
  // What the run asks of the page.
  class RunView : public PstExportRunObserver {
   public:
    explicit RunView(CExportStatusPage& page) : page_(page) {}
    void RunOnUiThread(const std::function<void()>& function) override { page_.RunOnUiThread(function); }
    void CountItem(quintptr code, qintptr lParam) override { page_.SendRunCounter(code, lParam); }
    void CountItemFailed(const ST_GW_ITEM_INFO& item, const QString& reason, qintptr lParam) override {
      page_.FailItem(item, reason, lParam);
    }
    void ShowRunMessage(const QString& text) override { page_.ShowRunMessage(text); }
    void ContinueFolderInNewFile() override { page_.ContinueFolderInNewRow(); }
    void EndMailboxForFullFile() override { page_.FailCurrentTopLevelItem(); }
    bool FolderEnding() const override { return page_.Run().FolderEnding(); }

   private:
    CExportStatusPage& page_;
  };

  RunView view_{*this};
  PstExportRun run_{view_};
};

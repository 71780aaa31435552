// The save-attachments wizard's run page: per checked folder a folder on disk, and per announced
// item with attachments the item fetched whole from Wellhead and its attachment files copied into
// the item's folder (below the folder's, by date and by subject when asked for). The work is its
// SaveAttachmentsRun's; the page adds the total of copied files below the grid.
#pragma once

#include <QString>

#include "operations/attach/save_attachments_run.h"
#include "operations/run/run_status_page.h"

class QLabel;

class CSaveAttachStatusPage : public CRunStatusPage {
  Q_OBJECT

 public:
  // Grid columns.
  enum Column { kItemCountColumn = 2, kFilteredColumn, kProcessedColumn, kCopiedColumn, kStatusColumn };

  explicit CSaveAttachStatusPage(QWidget* parent = nullptr);
  ~CSaveAttachStatusPage() override;

  void OnInitDialog() override;

  // Attachment files copied during the whole run.
  int AttachmentsSaved() const { return work_.AttachmentsSaved(); }
  QString GetSavedTotalText() const;

 protected:
  QList<RunGridColumn> GridColumns() const override;
  QList<RunCounterRule> CounterRules() const override;
  void TakeInputs() override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override { return work_.PrepareFolder(folder); }
  RunFolderRow NotExportedFolderRow(const RunFolderNode& folder) override { return work_.NotExportedFolder(folder); }
  void HandleItem(const ST_GW_ITEM_INFO& item) override { work_.HandleItem(item); }
  void OnUpdateCounter(quintptr code, qintptr lParam) override;

 private:
  SaveAttachmentsRun work_{Run()};
  QLabel* savedTotalText_ = nullptr;
};

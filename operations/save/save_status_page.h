// The save-items wizard's run page: each checked folder's items are fetched from the reader,
// built by the builder library in its scratch file and written with the built item's own
// save-as into a folder hierarchy on disk, as .msg (Unicode) or .eml (RFC 822) files. The work is
// its SaveItemsRun's.
#pragma once

#include <QString>

#include "operations/run/run_status_page.h"
#include "operations/save/save_items_run.h"

class CMailDllLoader;

class CSaveStatusPage : public CRunStatusPage {
  Q_OBJECT

 public:
  // Grid columns.
  enum Column { kItemCountColumn = 2, kFilteredColumn, kCopiedColumn, kFailedColumn, kStatusColumn };

  explicit CSaveStatusPage(QWidget* parent = nullptr);
  ~CSaveStatusPage() override;

  // The frame's page, with "Skip Process" left enabled.
  void OnInitDialog() override;

  // Before activation: the builder binding that builds the items.
  void SetBuilder(CMailDllLoader* builder) { work_.SetBuilder(builder); }

  // The file path of the item saved last; empty before the first.
  QString LastFilePath() const { return work_.LastFilePath(); }

 protected:
  QList<RunGridColumn> GridColumns() const override;
  QList<RunCounterRule> CounterRules() const override;
  void TakeInputs() override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override { return work_.PrepareFolder(folder); }
  RunFolderRow NotExportedFolderRow(const RunFolderNode& folder) override { return work_.NotExportedFolder(folder); }
  void HandleItem(const ST_GW_ITEM_INFO& item) override { work_.HandleItem(item); }
  void Pump() override { work_.Pump(); }

 private:
  SaveItemsRun work_{Run()};
};

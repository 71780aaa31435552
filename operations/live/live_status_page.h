// The live-export run page: the export run over the target page's logged-on session. Each checked
// folder's items go into the folder chain of the same path below the root of the store the session
// opened (mailbox, public folders or archive); the folder mapping is not applied. A folder whose
// target cannot be opened takes none of its items: its row reads failed.
#pragma once

#include "operations/export/export_status_page.h"

class CLiveExchangeSession;
class LiveSessionTarget;

class CExportInLiveExchangeStatusPage : public CExportStatusPage {
  Q_OBJECT

 public:
  // The hidden first column holds the target path, as "Target Folder" does.
  static constexpr int kHiddenPathColumn = 0;

  explicit CExportInLiveExchangeStatusPage(QWidget* parent = nullptr);

  void OnInitDialog() override;

 protected:
  QList<RunGridColumn> GridColumns() const override;
  void TakeInputs() override;
  TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) override;
  void CloseTopLevelItem(const RunFolderNode& mailbox) override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override;
  void HandleItem(const ST_GW_ITEM_INFO& item) override;

 private:
  // Owned by the export run, which places the items through it.
  LiveSessionTarget* target_;
};

// The save-items wizard's run page: each checked folder's items are fetched from the reader,
// built by the builder library in its scratch file and written with the built item's own
// save-as into a folder hierarchy on disk, as .msg (Unicode) or .eml (RFC 822) files.
#pragma once

#include <QString>
#include <cstdint>
#include <mutex>

#include "operations/run/run_status_page.h"
#include "platform/com/dispatch_driver.h"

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
  void SetBuilder(CMailDllLoader* builder) { builder_ = builder; }

  // The file path of the item saved last; empty before the first.
  QString LastFilePath() const { return filePath_; }

 protected:
  QList<RunGridColumn> GridColumns() const override;
  QList<RunCounterRule> CounterRules() const override;
  void TakeInputs() override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override;
  void HandleItem(const ST_GW_ITEM_INFO& item) override;
  // A pump never runs inside another of this page's pumps.
  void Pump() override;

 private:
  // Counts an item that ends without a file, with its reason logged.
  void FailItem(const ST_GW_ITEM_INFO& item, const QString& step, const QString& reason);
  QString CurrentTargetFolder() const;

  CMailDllLoader* builder_ = nullptr;
  bool pumping_ = false;
  // The item built last; released before the next build and with the page.
  com::DispatchDriver item_;
  QString filePath_;

  // Inputs, copied on activation.
  QString targetFolder_;
  int byFolderName_ = 0;
  int byMessageDate_ = 0;
  QString dateFormat_;
  QString extension_;
  int32_t saveType_ = 0;

  // Written by the worker between folders, read while the folder's items are handled.
  mutable std::mutex folderMutex_;
  QString currentTargetFolder_;
};

// The export-to-PST run page: each checked folder's items go into a folder chain of a PST file,
// a new file per mailbox or one existing file, continued in a further file when it reaches the
// split size. Items are built and placed on the page's placement thread, in order, while the
// reader announces the next; their outcomes are counted on the user-interface thread, in order,
// before anything of a later item, and all of them when the folder's transfer ends.
#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "operations/export/export_pst_target.h"
#include "operations/export/placement_thread.h"
#include "operations/run/run_status_page.h"

class CMailDllLoader;
class CQvGWItem;

class CExportStatusPage : public CRunStatusPage {
  Q_OBJECT

 public:
  // Grid columns.
  enum Column { kItemCountColumn = 2, kProcessedColumn, kFilteredColumn, kFailedColumn, kStatusColumn };
  // lParam of RUN_ITEM_FAILED for an item that was never created: it counts in S as well.
  static constexpr qintptr kFailedBeforeCreation = 1;

  explicit CExportStatusPage(QWidget* parent = nullptr);
  ~CExportStatusPage() override;

  // Before activation: the builder binding and the PST target the run uses.
  void SetBuilder(CMailDllLoader* builder) { builder_ = builder; }
  void SetPstTarget(std::unique_ptr<ExportPstTarget> target) { target_ = std::move(target); }

  // User-interface thread, after each created item: FALSE when the current folder must end
  // because the file was full and no continuation file could be opened.
  bool CheckSplit();

  // The PST file that receives items now.

 protected:
  QList<RunGridColumn> GridColumns() const override;
  QList<RunCounterRule> CounterRules() const override;
  void TakeInputs() override;
  bool BeginRun() override;
  bool OpenTopLevelItem(const RunFolderNode& mailbox) override;
  void CloseTopLevelItem(const RunFolderNode& mailbox) override;
  void EndRun() override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override;
  void HandleItem(const ST_GW_ITEM_INFO& item) override;
  void FinishFolderItems() override;
  void OnUpdateCounter(quintptr code, qintptr lParam) override;

  // Either thread: waits for the items handed to the placement thread, if any, and counts their
  // outcomes on the user-interface thread. True when there was one.
  bool FinishItemsInFlight();
  // Either thread: commits the items placed since the last commit. When that fails, each of
  // them counts as failed and the reason is logged.
  void SavePlacedItems();

 private:
  bool ExistingFileMode() const { return !existingPstPath_.isEmpty(); }
  // Opens the file at path as the current PST file; shows the reason when it fails.
  bool OpenPstFile(const QString& path);
  // Counts an item that could not be fetched or built as failed, with its reason logged.
  void FailItem(const ST_GW_ITEM_INFO& item, const QString& step, const QString& reason);
  void WipePassword();

  // A fetched item handed to the placement thread, and what became of it there.
  struct ItemInFlight {
    ST_GW_ITEM_INFO item;
    bool document = false;
    // Owns the item's transfer files: it goes once the item is placed.
    std::unique_ptr<CQvGWItem> record;
    bool built = false;
    bool placed = false;
    QString buildError;
    qint64 transferBytes = 0;  // its MIME transfer file's size
    std::atomic<bool> finished{false};
  };
  // Placement thread: builds the item and places it into the current file.
  void BuildAndPlace(ItemInFlight& job);
  // User-interface thread: counts the item's outcome as the run does for every item.
  void CountOutcome(const ItemInFlight& job);
  // Either thread: waits until at most `left` items are still being placed and their transfer
  // files hold at most bytesLeft, then counts the outcomes of those placed, in order. True when
  // any item was in flight.
  bool CountPlacedItems(std::size_t left, qint64 bytesLeft);
  // User-interface thread: counts the items placed so far, oldest first.
  void CountFinishedItems();

  CMailDllLoader* builder_ = nullptr;
  std::unique_ptr<ExportPstTarget> target_;
  // Items counted placed since the target last committed. User-interface thread.
  int placedSinceSave_ = 0;

  // Handed over and not yet counted, oldest first. User-interface thread; the placement thread
  // has each until it is finished.
  std::deque<std::unique_ptr<ItemInFlight>> inFlight_;
  qint64 inFlightBytes_ = 0;  // of those in inFlight_
  // Lets the worker's hooks see items in flight without a trip to the user-interface thread.
  std::atomic<bool> hasItemInFlight_{false};
  PlacementThread placement_;

  // Inputs, copied on activation.
  QString existingPstPath_;
  int unicode_ = 0;
  QString profileName_;
  int split_ = 0;
  std::int64_t splitLimit_ = 0;
  QString password_;

  // The current file: written by the worker between folders and by the split on the
  // user-interface thread while the worker waits; the lock keeps each use whole.
  mutable std::recursive_mutex fileMutex_;
  QString pstFolder_;
  QString pstDisplayName_;
  QString currentPstPath_;
};

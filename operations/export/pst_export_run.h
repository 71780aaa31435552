// The work of an export run into PST files, apart from the page that shows it: the current file
// (a new one per mailbox or one existing file, continued in a further file when it reaches the
// split size), the folder chain that receives items, the fetched items built and placed on the
// placement thread while the reader announces the next, their outcomes counted in order, and the
// commit of what was placed. The page drives it through the run's steps and learns through
// PstExportRunObserver what to count and show.
//
// Threads: the steps marked worker come from the page's worker, those marked user-interface thread
// from inside the reader's announcements; outcomes are counted only on the user-interface thread,
// reached through the observer. The placement thread builds and places, nothing else, and the
// user-interface thread never blocks on it: where it waits for room it serves its events, so that
// the window and Stop stay alive however long an item takes; the worker waits for the items of a
// folder and commits them. The current file is changed by the worker between folders and by the
// split while the worker waits for the user-interface thread; one lock keeps each use of it whole.
#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "model/item/item_info.h"
#include "operations/export/export_pst_target.h"
#include "operations/run/placement_thread.h"
#include "operations/source/source_folder_tree.h"

class CMailDllLoader;
class CQvGWItem;

// Where and how the run writes, as the target page chose it.
struct PstExportInputs {
  // Empty for a new file per mailbox in pstFolder.
  QString existingPstPath;
  QString pstFolder;
  bool unicode = false;
  QString password;
  QString profileName;
  // 0: the file is never split.
  std::int64_t splitLimit = 0;
};

// What the page does for the run. Called on the user-interface thread unless said.
class PstExportRunObserver {
 public:
  virtual ~PstExportRunObserver() = default;
  // Either thread: runs the function on the user-interface thread and returns when it has run.
  virtual void RunOnUiThread(const std::function<void()>& function) = 0;
  // One item's outcome as a counter code (RUN_ITEM_PROCESSED).
  virtual void CountItem(quintptr code, qintptr lParam) = 0;
  // An item that failed, with the reason: RUN_ITEM_FAILED, with kItemFailedBeforeCreation for an
  // item that was never created.
  virtual void CountItemFailed(const ST_GW_ITEM_INFO& item, const QString& reason, qintptr lParam) = 0;
  // Either thread: a message for the user.
  virtual void ShowRunMessage(const QString& text) = 0;
  // The file was split: the current folder goes on, in a new row, in the same chain of the new
  // file (PrepareFolder again).
  virtual void ContinueFolderInNewFile() = 0;
  // The file is full and no continuation opened: the current folder and its mailbox end.
  virtual void EndMailboxForFullFile() = 0;
  // The reader is told to end the current folder (a stop, a skip, or an item that ended it): an
  // announced item that waits for room goes uncounted.
  virtual bool FolderEnding() const = 0;
};

class PstExportRun {
 public:
  // lParam of RUN_ITEM_FAILED for an item that was never created: it counts in S as well.
  static constexpr qintptr kItemFailedBeforeCreation = 1;

  explicit PstExportRun(PstExportRunObserver& observer);
  // Whatever is still in flight goes uncounted, before the file closes; the password is wiped.
  ~PstExportRun();
  PstExportRun(const PstExportRun&) = delete;
  PstExportRun& operator=(const PstExportRun&) = delete;

  // Before the run.
  void SetBuilder(CMailDllLoader* builder) { builder_ = builder; }
  void SetTarget(std::unique_ptr<ExportPstTarget> target) { target_ = std::move(target); }
  void SetInputs(PstExportInputs inputs);
  // How the reasons of failed items name what the run writes into; "the PST file" unless set.
  void SetTargetText(const QString& text) { targetText_ = text; }

  // --- Worker ---
  // False when the existing file cannot be opened: the run ends.
  bool Begin();
  // A new file named after the mailbox, or the existing file still open. False when there is
  // none: nothing of the mailbox can be exported.
  bool OpenMailbox(const QString& mailboxName);
  // Commits the mailbox's items; its own file closes.
  void CloseMailbox();
  // Commits what is left and closes the file; the password is wiped.
  void End();
  // Also on the user-interface thread, for a continuation. Finishes the items in flight, then
  // makes the folder's chain the one that receives items. False, with the reason when there is
  // one, leaves no chain current: the folder's items then fail.
  bool PrepareFolder(const TargetFolderPath& paths, QString& errorText);
  // Either thread: whether the chain of the folder prepared last was made; the reason when not.
  bool HasFolderChain(QString* reason) const;

  // --- User-interface thread ---
  // Before an announced item counts: until there is room for another whose transfer files hold
  // transferBytes, serves the thread's events and counts the outcomes of the items placed
  // meanwhile; once enough items were placed since the folder's last save, saves it when every
  // one of them was counted. False when the folder ended before there was: the item then goes
  // uncounted.
  bool MakeRoomFor(qint64 transferBytes);
  // Hands a fetched item to the placement thread; its outcome is counted later, in order.
  void Place(const ST_GW_ITEM_INFO& item, std::unique_ptr<CQvGWItem> record, qint64 transferBytes);
  // Counts an item that could not be fetched as failed, with the reader's text.
  void FailUnreadItem(const ST_GW_ITEM_INFO& item, const QString& errorText);
  // --- Worker ---
  // Once the reader's transfer of a folder returned: its items are counted and committed.
  void FinishFolder();
  // --- Either thread ---
  // Waits for the items in flight (the user-interface thread serving its events meanwhile) and
  // counts their outcomes. True when there was one.
  bool FinishItemsInFlight();
  // Commits the items placed since the last commit, on the calling thread; each of them that
  // the file does not hold then counts failed.
  void SavePlacedItems();

 private:
  // User-interface thread, after each created item: continues in a new file once the current one
  // reached the split size. False when the file is full and no continuation could be opened.
  bool CheckSplit();

  // A fetched item handed to the placement thread, and what became of it there.
  struct ItemInFlight {
    ST_GW_ITEM_INFO item;
    bool document = false;
    // Owns the item's transfer files: it goes once the item is placed.
    std::unique_ptr<CQvGWItem> record;
    bool built = false;
    bool placed = false;
    QString buildError;
    QString placeError;
    qint64 transferBytes = 0;  // its MIME transfer file's size
    std::atomic<bool> finished{false};
  };

  bool ExistingFileMode() const { return !inputs_.existingPstPath.isEmpty(); }
  // Opens the file at path as the current file; shows the reason when it fails.
  bool OpenPstFile(const QString& path);
  // A new file's path in the PST folder, named after the current display name.
  QString NextPstPath() const;
  void CloseFile();
  // Placement thread.
  void BuildAndPlace(ItemInFlight& job);
  // User-interface thread: counts the item's outcome as the run does for every item.
  void CountOutcome(const ItemInFlight& job);
  // User-interface thread: counts the items placed so far, oldest first.
  void CountFinishedItems();
  // User-interface thread: whether at most `left` items are in flight and their transfer files
  // hold at most bytesLeft.
  bool HasRoom(std::size_t left, qint64 bytesLeft) const;
  // The reason of a failed item: what failed ("read for") with the target, then the detail.
  QString Reason(const char* whatFailed, const QString& detail) const;

  PstExportRunObserver& observer_;
  CMailDllLoader* builder_ = nullptr;
  std::unique_ptr<ExportPstTarget> target_;
  PstExportInputs inputs_;
  QString targetText_ = QStringLiteral("the PST file");

  // Items counted placed since the target last committed: counted on the user-interface thread,
  // taken by the commit on either.
  std::mutex placedMutex_;
  std::vector<ST_GW_ITEM_INFO> placedSinceSave_;
  // Items handed to the placement thread since the last save.
  std::atomic<std::size_t> handedOverSinceSave_{0};
  // Handed over and not yet counted, oldest first. User-interface thread; the placement thread
  // has each until it is finished.
  std::deque<std::unique_ptr<ItemInFlight>> inFlight_;
  qint64 inFlightBytes_ = 0;  // of those in inFlight_
  // Lets the worker's steps see items in flight without a trip to the user-interface thread.
  std::atomic<bool> hasItemInFlight_{false};
  PlacementThread placement_;

  // The current file and folder chain.
  mutable std::recursive_mutex fileMutex_;
  QString pstFolder_;
  QString pstDisplayName_;
  QString currentPstPath_;
  // Apart from the file: the user-interface thread asks for them while an item is placed.
  mutable std::mutex chainMutex_;
  bool folderChainMade_ = false;
  QString folderChainError_;
};

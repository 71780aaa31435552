// The work of a save-items run, apart from its page: per folder the folder on disk that takes its
// items (following the source path; the folder mapping plays no part), and per announced item the
// item fetched from the reader, built by the builder library in its scratch file and written with
// its own save-as, as .msg (Unicode) or .eml (RFC 822). Each item counts once in S: filtered out,
// saved, or failed.
//
// Threads: PrepareFolder runs on the run's worker, the rest on the user-interface thread, which
// hands each item's build and save to a second thread and serves its own events until it ends;
// the current folder is the one thing the run's worker and the user-interface thread share.
#pragma once

#include <QString>
#include <cstdint>
#include <mutex>

#include "model/item/item_info.h"
#include "operations/run/folder_run.h"
#include "operations/run/placement_thread.h"
#include "operations/source/item_filter.h"

class CMailDllLoader;

// Where and how the run saves, as the target page chose it.
struct SaveItemsInputs {
  QString targetFolder;
  bool byFolderName = false;
  bool byMessageDate = false;
  QString dateFormat;
  bool eml = false;
};

class SaveItemsRun {
 public:
  // The run it counts through and fetches from.
  explicit SaveItemsRun(FolderRun& run) : run_(run) {}
  SaveItemsRun(const SaveItemsRun&) = delete;
  SaveItemsRun& operator=(const SaveItemsRun&) = delete;

  // Before the run.
  void SetBuilder(CMailDllLoader* builder) { builder_ = builder; }
  void SetInputs(const SaveItemsInputs& inputs, const ST_ITEM_FILTER* filter);

  // Worker: the folder's disk folder becomes current; its row's texts.
  RunFolderRow PrepareFolder(const RunFolderNode& folder);
  // Worker: the row's texts of a folder the run leaves not exported; nothing is made for it.
  RunFolderRow NotExportedFolder(const RunFolderNode& folder) const;
  // One announced item, counted.
  void HandleItem(const ST_GW_ITEM_INFO& item);
  // A pump never runs inside another of this run's pumps.
  void Pump();

  // The file path of the item saved last; empty before the first.
  QString LastFilePath() const { return filePath_; }

 private:
  // Counts an item that ends without a file, with the reason: what failed ("read for") and the
  // detail.
  void FailItem(const ST_GW_ITEM_INFO& item, const char* whatFailed, const QString& detail);
  QString CurrentTargetFolder() const;

  FolderRun& run_;
  CMailDllLoader* builder_ = nullptr;
  SaveItemsInputs inputs_;
  QString extension_;
  int32_t saveType_ = 0;
  const ST_ITEM_FILTER* filter_ = nullptr;
  bool pumping_ = false;
  QString filePath_;

  mutable std::mutex folderMutex_;  // guards currentTargetFolder_
  QString currentTargetFolder_;
  // Builds and saves each item; made last, so it ends before the rest goes.
  PlacementThread worker_;
};

// The work of a save-attachments run, apart from its page: per checked folder a folder on disk,
// and per announced item with attachments the item fetched whole from the reader and its
// attachment files copied into the item's folder (below the folder's, by date and by subject when
// asked for). Items without attachment files are not counted at all.
//
// Threads: PrepareFolder runs on the run's worker before the folder's transfer starts; the rest
// on the user-interface thread during that transfer only, so the current folder needs no lock.
#pragma once

#include <QString>
#include <QtGlobal>

#include "model/item/item_info.h"
#include "operations/run/folder_run.h"
#include "operations/source/item_filter.h"

class CQvGWItem;

// Where the run puts the files, as the target page chose it.
struct SaveAttachTarget {
  QString targetFolder;
  int byFolderName = 1;
  int byMessageDate = 0;
  QString dateFormat;
  int bySubjectName = 0;
};

class SaveAttachmentsRun {
 public:
  // The run it counts through and fetches from.
  explicit SaveAttachmentsRun(FolderRun& run) : run_(run) {}

  // Before the run.
  void SetInputs(const SaveAttachTarget& target, const ST_ITEM_FILTER* filter);

  // Worker: the folder's disk folder becomes current; its row's texts.
  RunFolderRow PrepareFolder(const RunFolderNode& folder);
  // Worker: the row's texts of a folder the run leaves not exported; nothing is made for it.
  RunFolderRow NotExportedFolder(const RunFolderNode& folder) const;
  // One announced item.
  void HandleItem(const ST_GW_ITEM_INFO& item);
  // RUN_ATTACHMENT_SAVED with its lParam: that many files (1 for 0) were copied.
  void CountSaved(qintptr lParam) { attachmentsSaved_ += lParam ? static_cast<int>(lParam) : 1; }
  // Attachment files copied during the whole run.
  int AttachmentsSaved() const { return attachmentsSaved_; }

 private:
  // The folder of one item: the folder's own, then its date's and its subject's levels.
  QString ItemFolder(const ST_GW_ITEM_INFO& item) const;
  // The announced item, whole, with every attachment saved into a file of its own; why not in
  // errorText.
  bool FetchItem(const ST_GW_ITEM_INFO& item, CQvGWItem& record, QString& errorText);
  // Counts an item that could not be read as failed, with the reader's text.
  void FailUnreadItem(const ST_GW_ITEM_INFO& item, const QString& errorText);
  // Counts the item as processed and copies its attachment files into its folder.
  void CopyAttachments(const ST_GW_ITEM_INFO& item, const CQvGWItem& record);

  FolderRun& run_;
  SaveAttachTarget target_;
  const ST_ITEM_FILTER* filter_ = nullptr;
  QString currentTargetFolder_;
  int attachmentsSaved_ = 0;
};

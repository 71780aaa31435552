#include "operations/attach/save_attachments_run.h"

#include "model/helpers/message_pump.h"
#include "model/item/item.h"
#include "operations/attach/attachment_files.h"
#include "operations/run/run_reader.h"
#include "operations/save/item_file_target.h"
#include "operations/save/item_folder_levels.h"

void SaveAttachmentsRun::SetInputs(const SaveAttachTarget& target, const ST_ITEM_FILTER* filter) {
  target_ = target;
  filter_ = filter;
  currentTargetFolder_ = target_.targetFolder;
}

RunFolderRow SaveAttachmentsRun::PrepareFolder(const RunFolderNode& folder) {
  QString failure;
  const RunFolderRow row = MakeSaveFolderRow(folder, target_.targetFolder, target_.byFolderName != 0, failure);
  if (!failure.isEmpty()) run_.RefuseFolder(failure);
  currentTargetFolder_ = row.targetFolder;
  return row;
}

RunFolderRow SaveAttachmentsRun::NotExportedFolder(const RunFolderNode& folder) const {
  return NotExportedSaveFolderRow(folder, target_.targetFolder, target_.byFolderName != 0);
}

QString SaveAttachmentsRun::ItemFolder(const ST_GW_ITEM_INFO& item) const {
  QString folder = ItemDateFolder(currentTargetFolder_, target_.byMessageDate != 0, target_.dateFormat, item);
  if (target_.bySubjectName) folder = AddItemFolderLevel(folder, SubjectFolderName(item.subject));
  return folder;
}

bool SaveAttachmentsRun::FetchItem(const ST_GW_ITEM_INFO& item, CQvGWItem& record, QString& errorText) {
  record.ResetContent();
  RunReader* reader = run_.Reader();
  return reader->FetchAnnouncedItem(item.type, &record, errorText);
}

void SaveAttachmentsRun::FailUnreadItem(const ST_GW_ITEM_INFO& item, const QString& errorText) {
  run_.FailItem(item, UnreadItemForAttachmentsReason(errorText));
}

void SaveAttachmentsRun::CopyAttachments(const ST_GW_ITEM_INFO& item, const CQvGWItem& record) {
  const QString folder = ItemFolder(item);
  run_.SendRunCounter(RUN_ITEM_PROCESSED);
  const AttachmentCopyResult result =
      CopyItemAttachments(record, folder, [this] { run_.SendRunCounter(RUN_ATTACHMENT_SAVED); });
  // The page has no column for it, but the run's end says it.
  if (result.failed > 0) run_.FailItem(item, AttachmentCopyFailure(result, folder));
  PumpMessages();
}

void SaveAttachmentsRun::HandleItem(const ST_GW_ITEM_INFO& item) {
  const bool filtered = IsItemFiltered(filter_, item.kind, item.sender, item.date);
  CQvGWItem record;
  if (item.attachmentFlag == 0) {
    // Wellhead announces no attachment flag outside a listing, so the item itself is asked.
    // Items without attachment files are not counted at all.
    if (filtered) {
      run_.ShowProgress();
      return;
    }
    QString errorText;
    if (!FetchItem(item, record, errorText)) {
      // A stop or skip that cut the fetch short fails nothing.
      if (run_.FolderEnding()) return run_.LeaveAnnouncedItem();
      // Its attachments are unknown: it counts as an item tried, and failed, as a flagged one.
      run_.SendRunCounter(RUN_ITEM_SEEN);
      FailUnreadItem(item, errorText);
      run_.ShowProgress();
      return;
    }
    if (!HasAttachmentFiles(record)) {
      run_.ShowProgress();
      return;
    }
    run_.SendRunCounter(RUN_ITEM_SEEN);
    CopyAttachments(item, record);
    return;
  }
  if (filtered) {
    run_.SendRunCounter(RUN_ITEM_SEEN);
    run_.SendRunCounter(RUN_ITEM_FILTERED);
    return;
  }
  PumpMessages();
  QString errorText;
  const bool fetched = FetchItem(item, record, errorText);
  // A stop or skip that cut the fetch short fails nothing: the item goes uncounted.
  if (!fetched && run_.FolderEnding()) return run_.LeaveAnnouncedItem();
  run_.SendRunCounter(RUN_ITEM_SEEN);
  // An item that could not be read is not counted as processed: S stays below T.
  if (fetched)
    CopyAttachments(item, record);
  else
    FailUnreadItem(item, errorText);
}

#include "operations/save/save_items_run.h"

#include "app/binding/mail_dll_loader.h"
#include "model/helpers/message_pump.h"
#include "model/item/item.h"
#include "operations/run/run_reader.h"
#include "operations/save/item_file_target.h"
#include "operations/save/item_save_as.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/error_text.h"
#include "platform/members/outlook.h"

void SaveItemsRun::SetInputs(const SaveItemsInputs& inputs, const ST_ITEM_FILTER* filter) {
  inputs_ = inputs;
  extension_ = inputs.eml ? QStringLiteral(".eml") : QStringLiteral(".msg");
  saveType_ = inputs.eml ? outlook::file_format::kRfc822 : outlook::file_format::kMsgUnicode;
  filter_ = filter;
}

RunFolderRow SaveItemsRun::PrepareFolder(const RunFolderNode& folder) {
  // Without a reader no item comes, so no folder is made for it.
  if (!run_.Reader()) return {};
  QString failure;
  const RunFolderRow row = MakeSaveFolderRow(folder, inputs_.targetFolder, inputs_.byFolderName, failure);
  if (!failure.isEmpty()) run_.RefuseFolder(failure);
  {
    std::lock_guard lock(folderMutex_);
    currentTargetFolder_ = row.targetFolder;
  }
  return row;
}

RunFolderRow SaveItemsRun::NotExportedFolder(const RunFolderNode& folder) const {
  return NotExportedSaveFolderRow(folder, inputs_.targetFolder, inputs_.byFolderName);
}

QString SaveItemsRun::CurrentTargetFolder() const {
  std::lock_guard lock(folderMutex_);
  return currentTargetFolder_;
}

void SaveItemsRun::Pump() {
  if (pumping_) return;
  pumping_ = true;
  PumpMessages();
  pumping_ = false;
}

void SaveItemsRun::FailItem(const ST_GW_ITEM_INFO& item, const char* whatFailed, const QString& detail) {
  run_.FailItem(item, ItemFileFailure(whatFailed, inputs_.eml, detail));
}

void SaveItemsRun::HandleItem(const ST_GW_ITEM_INFO& item) {
  if (IsItemFiltered(filter_, item.kind, item.sender, item.date)) {
    run_.SendRunCounter(RUN_ITEM_SEEN);
    run_.SendRunCounter(RUN_ITEM_FILTERED);
    return;
  }
  Pump();
  CQvGWItem record;
  record.ResetContent();
  QString errorText;
  RunReader* reader = run_.Reader();
  const bool fetched = reader && reader->FetchAnnouncedItem(item.type, &record, errorText);
  // A stop or skip that cut the fetch short fails nothing: the item goes uncounted.
  if (!fetched && run_.FolderEnding()) return run_.LeaveAnnouncedItem();
  run_.SendRunCounter(RUN_ITEM_SEEN);
  Pump();
  if (!fetched) return FailItem(item, "read for", errorText);

  // Built and saved on the run's second thread: the window stays live however long a large item
  // takes, and its own events (Stop, Skip, repaints) are served meanwhile.
  const QString targetFolder = CurrentTargetFolder();
  const char* whatFailed = nullptr;
  QString failure;
  worker_.Start([&] {
    com::DispatchDriver built;
    QString detail;
    if (builder_) builder_->CreateMailInPST(built, &record, detail, item.kind == item_kind::kDocumentReference);
    if (built.IsEmpty()) {
      whatFailed = "built for";
      failure = CMailDllLoader::BuildFailureDetail(detail);
      return;
    }
    // Once built, the record goes: a large body is not held beside the built item's while the
    // file is written.
    record.ResetContent();
    const QString folder = ItemDateFolder(targetFolder, inputs_.byMessageDate, inputs_.dateFormat, item);
    filePath_ = ItemFilePath(folder, item.subject, extension_, inputs_.targetFolder, failure);
    if (!filePath_.isEmpty() && !SaveItemAsFile(built, filePath_, saveType_, detail)) {
      whatFailed = "saved as";
      failure = detail;
    }
    // The built item is never kept in the scratch file.
    com::SafeReleaseDispatch(built);
  });
  worker_.Wait();
  Pump();
  if (whatFailed) return FailItem(item, whatFailed, failure);
  if (!failure.isEmpty()) return run_.FailItem(item, failure);
  run_.SendRunCounter(RUN_ITEM_PROCESSED);
}

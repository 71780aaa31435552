#include "operations/export/pst_export_run.h"

#include <QFileInfo>
#include <algorithm>

#include "app/binding/mail_dll_loader.h"
#include "model/helpers/unique_path.h"
#include "model/item/item.h"
#include "operations/run/item_failure_reason.h"
#include "operations/run/run_messages.h"
#include "platform/com/dispatch_driver.h"
#include "platform/ui/dialog_service.h"

namespace {

// Items handed to the placement thread and not yet counted, when no split can come between them:
// enough that the announcements go on while a large item is placed.
constexpr std::size_t kItemsInFlight = 32;
// The MIME transfer files those items hold at most, a single larger item aside (the attachment
// files beside add less again): they lie in the runtime folder, which is memory on most desktops.
constexpr qint64 kInFlightBytes = 64 * 1024 * 1024;
// Items handed over between two saves of their folder at most: the run keeps each placed one
// until the save (to name it, should the save fail), so a folder of any size costs the same
// memory.
constexpr std::size_t kPlacedItemsPerSave = 2048;

}  // namespace

PstExportRun::PstExportRun(PstExportRunObserver& observer) : observer_(observer) {}

PstExportRun::~PstExportRun() {
  placement_.End();
  inFlight_.clear();
  if (target_) target_->Close();
  ui::WipeSecret(inputs_.password);
}

void PstExportRun::SetInputs(PstExportInputs inputs) {
  ui::WipeSecret(inputs_.password);
  inputs_ = std::move(inputs);
  std::lock_guard lock(fileMutex_);
  pstFolder_ = inputs_.pstFolder;
}

bool PstExportRun::OpenPstFile(const QString& path) {
  QString errorText;
  bool opened = false;
  {
    std::lock_guard lock(fileMutex_);
    opened = target_ && target_->Open(path, pstDisplayName_, errorText, inputs_.unicode, inputs_.password,
                                      inputs_.profileName);
    if (opened) {
      currentPstPath_ = path;
    } else if (target_) {
      // Nothing of a file that failed to open, or of the file before it, stays in use.
      target_->Close();
    }
  }
  if (!opened && !errorText.isEmpty()) observer_.ShowRunMessage(errorText);
  return opened;
}

QString PstExportRun::NextPstPath() const {
  std::lock_guard lock(fileMutex_);
  QString name = pstDisplayName_;
  QString extension = QStringLiteral("pst");
  return BuildUniqueFilePath(pstFolder_, name, extension);
}

void PstExportRun::CloseFile() {
  std::lock_guard lock(fileMutex_);
  if (target_) target_->Close();
}

bool PstExportRun::Begin() {
  if (!ExistingFileMode()) return true;
  {
    std::lock_guard lock(fileMutex_);
    const QFileInfo file(inputs_.existingPstPath);
    pstDisplayName_ = file.completeBaseName();
    pstFolder_ = file.absolutePath();
  }
  // The one file stays open for the whole walk; a file that cannot be opened ends the run.
  return OpenPstFile(inputs_.existingPstPath);
}

bool PstExportRun::OpenMailbox(const QString& mailboxName) {
  if (ExistingFileMode()) {
    // A continuation that failed closed the file: nothing more can go into it.
    std::lock_guard lock(fileMutex_);
    return target_ && target_->IsOpen();
  }
  {
    std::lock_guard lock(fileMutex_);
    pstDisplayName_ = mailboxName;
  }
  return OpenPstFile(NextPstPath());
}

void PstExportRun::CloseMailbox() {
  FinishItemsInFlight();
  SavePlacedItems();
  if (ExistingFileMode()) return;
  std::lock_guard lock(fileMutex_);
  CloseFile();
  pstDisplayName_.clear();
}

void PstExportRun::End() {
  FinishItemsInFlight();
  SavePlacedItems();
  CloseFile();
  ui::WipeSecret(inputs_.password);
}

bool PstExportRun::PrepareFolder(const TargetFolderPath& paths, QString& errorText) {
  FinishItemsInFlight();
  const QString separator = kFolderPathSeparator;
  bool made = false;
  {
    std::lock_guard lock(fileMutex_);
    made = target_ && target_->IsOpen() &&
           target_->CreateFolderPath(paths.targetPath + separator, paths.classChain + separator, errorText);
  }
  std::lock_guard lock(chainMutex_);
  folderChainMade_ = made;
  folderChainError_ = errorText;
  return made;
}

bool PstExportRun::HasFolderChain(QString* reason) const {
  std::lock_guard lock(chainMutex_);
  if (reason) *reason = folderChainError_;
  return folderChainMade_;
}

bool PstExportRun::MakeRoomFor(qint64 transferBytes) {
  const bool saveDue = handedOverSinceSave_ >= kPlacedItemsPerSave;
  if (!hasItemInFlight_ && !saveDue) return true;
  // A file that may split must know each item's size before the next goes in; a save must
  // know each placed item's outcome, so that one that fails names the items it lost.
  const std::size_t left = inputs_.splitLimit || saveDue ? 0 : kItemsInFlight - 1;
  const qint64 bytesLeft = kInFlightBytes - transferBytes;
  bool folderEnded = false;
  placement_.ServeEventsUntil([&] {
    CountFinishedItems();
    folderEnded = observer_.FolderEnding();
    return folderEnded || HasRoom(left, bytesLeft);
  });
  if (saveDue && !folderEnded) SavePlacedItems();
  return !folderEnded;
}

bool PstExportRun::HasRoom(std::size_t left, qint64 bytesLeft) const {
  // One item larger than the room is let in alone.
  return inFlight_.empty() || (inFlight_.size() <= left && inFlightBytes_ <= bytesLeft);
}

void PstExportRun::Place(const ST_GW_ITEM_INFO& item, std::unique_ptr<CQvGWItem> record, qint64 transferBytes) {
  auto job = std::make_unique<ItemInFlight>();
  job->item = item;
  job->document = item.kind == item_kind::kDocumentReference;
  job->record = std::move(record);
  job->transferBytes = transferBytes;
  ItemInFlight* placing = job.get();
  inFlightBytes_ += transferBytes;
  inFlight_.push_back(std::move(job));
  hasItemInFlight_ = true;
  ++handedOverSinceSave_;
  placement_.Start([this, placing] { BuildAndPlace(*placing); });
}

QString PstExportRun::Reason(const char* whatFailed, const QString& detail) const {
  return ItemFailureReason(QStringLiteral("The item could not be %1 %2").arg(QLatin1String(whatFailed), targetText_),
                           detail);
}

void PstExportRun::FailUnreadItem(const ST_GW_ITEM_INFO& item, const QString& errorText) {
  observer_.CountItemFailed(item, Reason("read for", errorText), kItemFailedBeforeCreation);
}

void PstExportRun::BuildAndPlace(ItemInFlight& job) {
  com::DispatchDriver built;
  if (builder_) builder_->CreateMailInPST(built, job.record.get(), job.buildError, job.document);
  job.built = !built.IsEmpty();
  if (job.built) {
    {
      std::lock_guard lock(fileMutex_);
      job.placed = target_ && target_->IsOpen() && target_->PlaceItem(built, job.placeError);
    }
    // The built item is never kept in the scratch file.
    built.ReleaseDispatch();
  }
  // The item's transfer files go with its record.
  job.record.reset();
  job.finished = true;
}

bool PstExportRun::FinishItemsInFlight() {
  if (!hasItemInFlight_) return false;
  placement_.Wait();
  observer_.RunOnUiThread([this] { CountFinishedItems(); });
  return true;
}

void PstExportRun::CountFinishedItems() {
  while (!inFlight_.empty() && inFlight_.front()->finished) {
    // Taken first: counting it may split into a new file, which prepares the folder again.
    const std::unique_ptr<ItemInFlight> job = std::move(inFlight_.front());
    inFlight_.pop_front();
    inFlightBytes_ -= job->transferBytes;
    hasItemInFlight_ = !inFlight_.empty();
    CountOutcome(*job);
  }
}

void PstExportRun::FinishFolder() {
  FinishItemsInFlight();
  // A folder's row says Completed only once its items are in the file.
  SavePlacedItems();
}

void PstExportRun::SavePlacedItems() {
  handedOverSinceSave_ = 0;
  std::vector<ST_GW_ITEM_INFO> held;
  {
    std::lock_guard lock(placedMutex_);
    held.swap(placedSinceSave_);
  }
  if (held.empty()) return;
  QString errorText;
  std::size_t lost = held.size();
  {
    std::lock_guard lock(fileMutex_);
    if (target_) lost = std::min<std::size_t>(held.size(), target_->SavePlacedItems(errorText));
  }
  // Only the items the file does not hold fail, the last ones placed: a commit of the store's own
  // may have written the first of them.
  if (lost == 0) return;
  const QString reason = Reason("saved in", errorText);
  observer_.RunOnUiThread([&] {
    for (auto item = held.end() - static_cast<std::ptrdiff_t>(lost); item != held.end(); ++item)
      observer_.CountItemFailed(*item, reason, 0);
  });
}

void PstExportRun::CountOutcome(const ItemInFlight& job) {
  if (!job.built) {
    observer_.CountItemFailed(job.item, Reason("built for", CMailDllLoader::BuildFailureDetail(job.buildError)),
                              kItemFailedBeforeCreation);
    return;
  }
  observer_.CountItem(RUN_ITEM_PROCESSED, 0);
  if (job.placed) {
    std::lock_guard lock(placedMutex_);
    placedSinceSave_.push_back(job.item);
  } else {
    observer_.CountItemFailed(job.item, Reason("written into", job.placeError), 0);
  }
  if (!CheckSplit()) observer_.EndMailboxForFullFile();
}

bool PstExportRun::CheckSplit() {
  if (!inputs_.splitLimit) return true;
  {
    std::lock_guard lock(fileMutex_);
    if (QFileInfo(currentPstPath_).size() < inputs_.splitLimit) return true;
  }
  const QString path = NextPstPath();
  // The full file's last items are committed before it closes.
  SavePlacedItems();
  if (!OpenPstFile(path)) return false;
  observer_.ContinueFolderInNewFile();
  return true;
}

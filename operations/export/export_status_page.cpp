#include "operations/export/export_status_page.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include "app/binding/mail_dll_loader.h"
#include "model/helpers/unique_path.h"
#include "model/item/item.h"
#include "model/item/item_info.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_target_page.h"
#include "operations/run/run_reader.h"
#include "operations/source/item_filter.h"
#include "operations/source/source_filter_page.h"
#include "platform/com/dispatch_driver.h"
#include "platform/members/groupwise_values.h"
#include "platform/ui/dialog_service.h"

namespace {

Q_LOGGING_CATEGORY(lcExport, "tidemark.export")

// Items handed to the placement thread and not yet counted, when no split can come between them:
// enough that the announcements go on while a large item is placed.
constexpr std::size_t kItemsInFlight = 32;
// The MIME transfer files those items hold at most, a single larger item aside (the attachment
// files beside add less again): they lie in the runtime folder, which is memory on most desktops.
constexpr qint64 kInFlightBytes = 64 * 1024 * 1024;

}  // namespace

CExportStatusPage::CExportStatusPage(QWidget* parent) : CRunStatusPage(parent) {}

CExportStatusPage::~CExportStatusPage() {
  StopWorker();
  // Whatever is still in flight goes with the page, uncounted, before its file closes.
  placement_.Wait();
  inFlight_.clear();
  if (target_) target_->Close();
  WipePassword();
}

QList<RunGridColumn> CExportStatusPage::GridColumns() const {
  return {{QStringLiteral("Source Folder"), 120},  {QStringLiteral("Target Folder"), 120},
          {QStringLiteral("Item Count"), 60},      {QStringLiteral("Processed Items"), 60},
          {QStringLiteral("Filtered Items"), 60},  {QStringLiteral("Failed Items"), 60},
          {QStringLiteral("Status"), 70}};
}

QList<RunCounterRule> CExportStatusPage::CounterRules() const {
  return {{RUN_ITEM_SEEN, kItemCountColumn, true, false},
          {RUN_ITEM_PROCESSED, kProcessedColumn, false, true},
          {RUN_ITEM_FILTERED, kFilteredColumn, false, true},
          {RUN_ITEM_FAILED, kFailedColumn, false, false}};
}

void CExportStatusPage::OnUpdateCounter(quintptr code, qintptr lParam) {
  if (code == RUN_ITEM_FAILED && lParam == kFailedBeforeCreation) {
    // Never created, so not counted as processed: it ends here and counts in S once.
    CRunStatusPage::OnUpdateCounter(code, 0);
    CountProcessed();
    return;
  }
  CRunStatusPage::OnUpdateCounter(code, lParam);
}

void CExportStatusPage::TakeInputs() {
  auto* sheet = SheetAs<CExportSheet>();
  if (auto* targetPage = sheet ? sheet->TargetPage() : nullptr) {
    const bool newFiles = targetPage->NewPst() != 0;
    existingPstPath_ = newFiles ? QString() : targetPage->CheckedPstPath();
    password_ = newFiles && targetPage->PasswordOption() ? targetPage->Password() : QString();
    unicode_ = targetPage->Unicode();
    pstFolder_ = targetPage->PstFolder();
    split_ = targetPage->Split();
    if (split_) splitLimit_ = targetPage->SplitLimit();
    profileName_ = targetPage->AddToProfile() ? targetPage->ProfileName() : QString();
  }
  // The tree is copied for the walk after this, with the target paths the filter page's mapping
  // file gives.
  CSourceFolderTree* tree = SourceTree();
  auto* filterPage = sheet ? sheet->FilterPage() : nullptr;
  if (tree) {
    tree->ClearFolderMapping();
    if (UseFolderMapping() && filterPage) tree->LoadFolderMapping(filterPage->FolderMappingFile());
  }
}

bool CExportStatusPage::OpenPstFile(const QString& path) {
  QString errorText;
  bool opened = false;
  {
    std::lock_guard lock(fileMutex_);
    opened = target_ && target_->Open(path, pstDisplayName_, errorText, unicode_ != 0, password_, profileName_);
    if (opened) {
      currentPstPath_ = path;
    } else if (target_) {
      // Nothing of a file that failed to open, or of the file before it, stays in use.
      target_->Close();
    }
  }
  if (!opened && !errorText.isEmpty()) ShowRunMessage(errorText);
  return opened;
}

bool CExportStatusPage::BeginRun() {
  if (!ExistingFileMode()) return true;
  {
    std::lock_guard lock(fileMutex_);
    const QFileInfo file(existingPstPath_);
    pstDisplayName_ = file.completeBaseName();
    pstFolder_ = file.absolutePath();
  }
  // The one file stays open for the whole walk; a file that cannot be opened ends the run.
  return OpenPstFile(existingPstPath_);
}

bool CExportStatusPage::OpenTopLevelItem(const RunFolderNode& mailbox) {
  if (ExistingFileMode()) {
    // A continuation that failed closed the file: nothing more can go into it.
    std::lock_guard lock(fileMutex_);
    return target_ && target_->IsOpen();
  }
  QString path;
  {
    std::lock_guard lock(fileMutex_);
    pstDisplayName_ = mailbox.text;
    QString name = pstDisplayName_;
    QString extension = QStringLiteral("pst");
    path = BuildUniqueFilePath(pstFolder_, name, extension);
  }
  if (OpenPstFile(path)) return true;
  CountFailedMailbox();
  return false;
}

void CExportStatusPage::CloseTopLevelItem(const RunFolderNode& mailbox) {
  Q_UNUSED(mailbox);
  FinishItemsInFlight();
  SavePlacedItems();
  if (ExistingFileMode()) return;
  std::lock_guard lock(fileMutex_);
  if (target_) target_->Close();
  pstDisplayName_.clear();
}

void CExportStatusPage::EndRun() {
  FinishItemsInFlight();
  SavePlacedItems();
  std::lock_guard lock(fileMutex_);
  if (target_) target_->Close();
  WipePassword();
}

void CExportStatusPage::WipePassword() { ui::WipeSecret(password_); }

RunFolderRow CExportStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  FinishItemsInFlight();
  const QString separator = kFolderPathSeparator;
  {
    // A chain that cannot be made leaves no current folder: the folder's items then fail.
    std::lock_guard lock(fileMutex_);
    QString errorText;
    if (target_ && target_->IsOpen())
      target_->CreateFolderPath(folder.paths.targetPath + separator, folder.paths.classChain + separator, errorText);
  }
  return {folder.paths.sourcePath, folder.paths.targetPath};
}

void CExportStatusPage::FailItem(const ST_GW_ITEM_INFO& item, const QString& step, const QString& reason) {
  qCWarning(lcExport).noquote() << step << item.itemId << ":" << reason;
  SendRunCounter(RUN_ITEM_FAILED, kFailedBeforeCreation);
}

void CExportStatusPage::HandleItem(const ST_GW_ITEM_INFO& item) {
  const bool filtered = IsItemFiltered(Filter(), item.kind, item.sender, item.date);
  // Fetched while the item before is still built and placed; nothing of it counts before that
  // item's outcome does.
  std::unique_ptr<CQvGWItem> record;
  QString errorText;
  bool fetched = false;
  if (!filtered) {
    record = std::make_unique<CQvGWItem>();
    record->ResetContent();
    // Address-book entries are fetched by their own request.
    fetched = groupwise::IsAddressBookFolderType(item.type) ? Reader()->FetchExportContact(record.get(), errorText)
                                                            : Reader()->FetchExportItem(record.get(), errorText);
  }
  // Had an item before ended the folder, or a stop or skip come while it was placed, the reader
  // would not have announced this one: it goes uncounted, its transfer files with its record. A
  // file that may split must know each item's size before the next goes in.
  const qint64 transferBytes = fetched ? QFileInfo(record->mimeFilePath).size() : 0;
  if (CountPlacedItems(split_ ? 0 : kItemsInFlight - 1, kInFlightBytes - transferBytes) &&
      GetRunState() == RUN_STATE_STOP)
    return;
  SendRunCounter(RUN_ITEM_SEEN);
  if (filtered) {
    SendRunCounter(RUN_ITEM_FILTERED);
    return;
  }
  Pump();
  if (!fetched) {
    FailItem(item, QStringLiteral("The item could not be read:"), errorText);
    return;
  }
  auto job = std::make_unique<ItemInFlight>();
  job->item = item;
  job->document = item.kind == item_kind::kDocumentReference;
  job->record = std::move(record);
  job->transferBytes = transferBytes;
  ItemInFlight* placing = job.get();
  inFlightBytes_ += transferBytes;
  inFlight_.push_back(std::move(job));
  hasItemInFlight_ = true;
  placement_.Start([this, placing] { BuildAndPlace(*placing); });
}

void CExportStatusPage::BuildAndPlace(ItemInFlight& job) {
  com::DispatchDriver built;
  if (builder_) builder_->CreateMailInPST(built, job.record.get(), job.buildError, job.document);
  job.built = !built.IsEmpty();
  if (job.built) {
    {
      std::lock_guard lock(fileMutex_);
      QString errorText;
      job.placed = target_ && target_->IsOpen() && target_->PlaceItem(built, errorText);
    }
    // The built item is never kept in the scratch file.
    built.ReleaseDispatch();
  }
  // The item's transfer files go with its record.
  job.record.reset();
  job.finished = true;
}

bool CExportStatusPage::FinishItemsInFlight() { return CountPlacedItems(0, 0); }

bool CExportStatusPage::CountPlacedItems(std::size_t left, qint64 bytesLeft) {
  if (!hasItemInFlight_) return false;
  RunOnUiThread([this, left, bytesLeft] {
    placement_.WaitUntilLeft(left);
    CountFinishedItems();
    // Items finish in order: once the oldest has, so has every one before it.
    while (!inFlight_.empty() && inFlightBytes_ > bytesLeft) {
      placement_.WaitUntilLeft(inFlight_.size() - 1);
      CountFinishedItems();
    }
  });
  return true;
}

void CExportStatusPage::CountFinishedItems() {
  while (!inFlight_.empty() && inFlight_.front()->finished) {
    // Taken first: counting it may split into a new file, which prepares the folder again.
    const std::unique_ptr<ItemInFlight> job = std::move(inFlight_.front());
    inFlight_.pop_front();
    inFlightBytes_ -= job->transferBytes;
    hasItemInFlight_ = !inFlight_.empty();
    CountOutcome(*job);
  }
}

void CExportStatusPage::FinishFolderItems() {
  FinishItemsInFlight();
  // A folder's row says Completed only once its items are in the file.
  SavePlacedItems();
}

void CExportStatusPage::SavePlacedItems() {
  RunOnUiThread([this] {
    if (placedSinceSave_ == 0) return;
    const int held = placedSinceSave_;
    placedSinceSave_ = 0;
    QString errorText;
    bool saved = false;
    {
      std::lock_guard lock(fileMutex_);
      saved = target_ && target_->SavePlacedItems(errorText);
    }
    if (saved) return;
    qCWarning(lcExport).noquote() << held << "placed items could not be saved:" << errorText;
    for (int item = 0; item < held; ++item) SendRunCounter(RUN_ITEM_FAILED);
  });
}

void CExportStatusPage::CountOutcome(const ItemInFlight& job) {
  if (!job.built) {
    FailItem(job.item, QStringLiteral("The item could not be built:"), job.buildError);
    return;
  }
  SendRunCounter(RUN_ITEM_PROCESSED);
  if (job.placed)
    ++placedSinceSave_;
  else
    SendRunCounter(RUN_ITEM_FAILED);
  if (!CheckSplit()) FailCurrentTopLevelItem();
}

bool CExportStatusPage::CheckSplit() {
  if (!split_) return true;
  QString path;
  {
    std::lock_guard lock(fileMutex_);
    if (QFileInfo(currentPstPath_).size() < splitLimit_) return true;
    QString name = pstDisplayName_;
    QString extension = QStringLiteral("pst");
    path = BuildUniqueFilePath(pstFolder_, name, extension);
  }
  // The full file's last items are committed before it closes.
  SavePlacedItems();
  if (!OpenPstFile(path)) return false;
  // The rest of the folder's items go into the same folder chain of the new file.
  ContinueFolderInNewRow();
  return true;
}

#include "operations/save/save_status_page.h"

#include <QLoggingCategory>
#include <QPushButton>

#include "app/binding/mail_dll_loader.h"
#include "model/helpers/message_pump.h"
#include "model/item/item.h"
#include "model/item/item_info.h"
#include "operations/run/run_reader.h"
#include "operations/save/item_file_target.h"
#include "operations/save/item_save_as.h"
#include "operations/save/save_sheet.h"
#include "operations/save/save_target_group.h"
#include "operations/save/save_target_page.h"
#include "operations/source/item_filter.h"
#include "platform/com/error_text.h"
#include "platform/members/groupwise_values.h"

namespace {

Q_LOGGING_CATEGORY(lcSaveItems, "tidemark.saveitems")

}  // namespace

CSaveStatusPage::CSaveStatusPage(QWidget* parent) : CRunStatusPage(parent) {}

CSaveStatusPage::~CSaveStatusPage() {
  StopWorker();
  com::SafeReleaseDispatch(item_);
}

void CSaveStatusPage::OnInitDialog() {
  CRunStatusPage::OnInitDialog();
  SkipButton()->setEnabled(true);
}

QList<RunGridColumn> CSaveStatusPage::GridColumns() const {
  return {{QStringLiteral("Source Folder"), 120}, {QStringLiteral("Target Folder"), 100},
          {QStringLiteral("Item Count"), 60},     {QStringLiteral("Filtered Items"), 60},
          {QStringLiteral("Copied Items"), 60},   {QStringLiteral("Failed Items"), 60},
          {QStringLiteral("Status"), 70}};
}

QList<RunCounterRule> CSaveStatusPage::CounterRules() const {
  // Each announced item counts once in S: filtered out, saved, or failed.
  return {{RUN_ITEM_SEEN, kItemCountColumn, true, false},
          {RUN_ITEM_FILTERED, kFilteredColumn, false, true},
          {RUN_ITEM_PROCESSED, kCopiedColumn, false, true},
          {RUN_ITEM_FAILED, kFailedColumn, false, true}};
}

void CSaveStatusPage::TakeInputs() {
  const auto* sheet = SheetAs<CSaveSheet>();
  const auto* targetPage = sheet ? sheet->TargetPage() : nullptr;
  if (!targetPage) return;
  const CSaveTargetGroup& group = targetPage->Group();
  targetFolder_ = group.TargetFolder();
  byFolderName_ = group.ByFolderName();
  byMessageDate_ = group.ByMessageDate();
  dateFormat_ = group.DateFormat();
  const bool eml = group.SaveType() == kSaveTypeEml;
  extension_ = eml ? QStringLiteral(".eml") : QStringLiteral(".msg");
  saveType_ = eml ? kSaveTypeRfc822 : kSaveTypeUnicodeMsg;
}

RunFolderRow CSaveStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  // Without a reader no item comes, so no folder is made for it.
  if (!Reader()) return {};
  // The folder mapping plays no part here: a folder's disk path follows its source path.
  const QStringList levels = folder.folderPath.split(kFolderPathSeparator);
  const QString target = SaveFolderTarget(targetFolder_, byFolderName_ && !folder.text.isEmpty(), levels);
  {
    std::lock_guard lock(folderMutex_);
    currentTargetFolder_ = target;
  }
  return {folder.folderPath, target};
}

QString CSaveStatusPage::CurrentTargetFolder() const {
  std::lock_guard lock(folderMutex_);
  return currentTargetFolder_;
}

void CSaveStatusPage::Pump() {
  if (pumping_) return;
  pumping_ = true;
  PumpMessages();
  pumping_ = false;
}

void CSaveStatusPage::FailItem(const ST_GW_ITEM_INFO& item, const QString& step, const QString& reason) {
  qCWarning(lcSaveItems).noquote() << step << item.itemId << ":" << reason;
  SendRunCounter(RUN_ITEM_FAILED);
}

void CSaveStatusPage::HandleItem(const ST_GW_ITEM_INFO& item) {
  SendRunCounter(RUN_ITEM_SEEN);
  if (IsItemFiltered(Filter(), item.kind, item.sender, item.date)) {
    SendRunCounter(RUN_ITEM_FILTERED);
    return;
  }
  Pump();
  CQvGWItem record;
  record.ResetContent();
  QString errorText;
  // Address-book entries are fetched by their own request.
  const bool fetched =
      Reader() && (groupwise::IsAddressBookFolderType(item.type) ? Reader()->FetchExportContact(&record, errorText)
                                                                 : Reader()->FetchExportItem(&record, errorText));
  Pump();
  if (!fetched) return FailItem(item, QStringLiteral("The item could not be read:"), errorText);

  com::SafeReleaseDispatch(item_);
  errorText.clear();
  if (builder_) builder_->CreateMailInPST(item_, &record, errorText, item.kind == item_kind::kDocumentReference);
  Pump();
  if (item_.IsEmpty()) return FailItem(item, QStringLiteral("The item could not be built:"), errorText);

  const QString folder = ItemDateFolder(CurrentTargetFolder(), byMessageDate_, dateFormat_, item);
  filePath_ = ItemFilePath(folder, item.subject, extension_, targetFolder_);
  if (filePath_.isEmpty())
    return FailItem(item, QStringLiteral("The item has no place inside the target folder:"), folder);
  Pump();
  errorText.clear();
  if (!SaveItemAsFile(item_, filePath_, saveType_, errorText))
    return FailItem(item, QStringLiteral("The item could not be saved:"), errorText);
  SendRunCounter(RUN_ITEM_PROCESSED);
}

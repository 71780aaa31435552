#include "operations/attach/save_attach_status_page.h"

#include <QLabel>
#include <QLayout>

#include "model/item/item.h"
#include "operations/attach/attachment_files.h"
#include "operations/attach/save_attach_sheet.h"
#include "operations/attach/save_attach_target_page.h"
#include "operations/run/run_reader.h"
#include "operations/save/item_file_target.h"
#include "operations/save/item_folder_levels.h"
#include "operations/source/item_filter.h"
#include "operations/source/source_folder_tree.h"
#include "platform/members/groupwise_values.h"

CSaveAttachStatusPage::CSaveAttachStatusPage(QWidget* parent) : CRunStatusPage(parent) {}

CSaveAttachStatusPage::~CSaveAttachStatusPage() { StopWorker(); }

void CSaveAttachStatusPage::OnInitDialog() {
  CRunStatusPage::OnInitDialog();
  savedTotalText_ = new QLabel(GetSavedTotalText(), this);
  savedTotalText_->setObjectName(QStringLiteral("ctl1134"));
  layout()->addWidget(savedTotalText_);
}

QString CSaveAttachStatusPage::GetSavedTotalText() const {
  return QStringLiteral("Total attachment save count = %1").arg(attachmentsSaved_);
}

QList<RunGridColumn> CSaveAttachStatusPage::GridColumns() const {
  return {{QStringLiteral("Source Folder"), 120},  {QStringLiteral("Target Folder"), 100},
          {QStringLiteral("Item Count"), 40},      {QStringLiteral("Filtered Items"), 40},
          {QStringLiteral("Processed Items"), 40}, {QStringLiteral("Copied Attachments"), 40},
          {QStringLiteral("Status"), 70}};
}

QList<RunCounterRule> CSaveAttachStatusPage::CounterRules() const {
  return {{RUN_ITEM_SEEN, kItemCountColumn, true, false},
          {RUN_ITEM_FILTERED, kFilteredColumn, false, true},
          {RUN_ITEM_PROCESSED, kProcessedColumn, false, true}};
}

void CSaveAttachStatusPage::TakeInputs() {
  auto* sheet = SheetAs<CSaveAttachSheet>();
  if (auto* targetPage = sheet ? sheet->TargetPage() : nullptr) target_ = targetPage->Target();
  currentTargetFolder_ = target_.targetFolder;
}

RunFolderRow CSaveAttachStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  // One level per level of the source path, each name cleaned on its own.
  const QStringList levels = folder.folderPath.split(kFolderPathSeparator);
  currentTargetFolder_ = SaveFolderTarget(target_.targetFolder, target_.byFolderName && !folder.text.isEmpty(), levels);
  return {folder.folderPath, currentTargetFolder_};
}

QString CSaveAttachStatusPage::ItemFolder(const ST_GW_ITEM_INFO& item) const {
  QString folder = ItemDateFolder(currentTargetFolder_, target_.byMessageDate != 0, target_.dateFormat, item);
  if (target_.bySubjectName) folder = AddItemFolderLevel(folder, SubjectFolderName(item.subject));
  return folder;
}

bool CSaveAttachStatusPage::FetchItem(const ST_GW_ITEM_INFO& item, CQvGWItem& record) {
  record.ResetContent();
  QString errorText;
  return groupwise::IsAddressBookFolderType(item.type) ? Reader()->FetchExportContact(&record, errorText)
                                                       : Reader()->FetchExportItem(&record, errorText);
}

void CSaveAttachStatusPage::CopyAttachments(const ST_GW_ITEM_INFO& item, const CQvGWItem& record) {
  const QString folder = ItemFolder(item);
  SendRunCounter(RUN_ITEM_PROCESSED);
  const AttachmentCopyResult result =
      CopyItemAttachments(record, folder, [this] { SendRunCounter(RUN_ATTACHMENT_SAVED); });
  // The page has no column for it, but the run's end says it.
  if (result.failed > 0) SendRunCounter(RUN_ITEM_FAILED);
  Pump();
}

void CSaveAttachStatusPage::HandleItem(const ST_GW_ITEM_INFO& item) {
  const bool filtered = IsItemFiltered(Filter(), item.kind, item.sender, item.date);
  CQvGWItem record;
  if (item.attachmentFlag == 0) {
    // Wellhead announces no attachment flag outside a listing, so the item itself is asked.
    // Items without attachment files are not counted at all.
    if (filtered) {
      SetProgressText();
      return;
    }
    if (!FetchItem(item, record)) {
      SendRunCounter(RUN_ITEM_FAILED);
      SetProgressText();
      return;
    }
    if (!HasAttachmentFiles(record)) {
      SetProgressText();
      return;
    }
    SendRunCounter(RUN_ITEM_SEEN);
    CopyAttachments(item, record);
    return;
  }
  if (filtered) {
    SendRunCounter(RUN_ITEM_SEEN);
    SendRunCounter(RUN_ITEM_FILTERED);
    return;
  }
  SendRunCounter(RUN_ITEM_SEEN);
  Pump();
  // An item that could not be read is not counted as processed: S stays below T.
  if (FetchItem(item, record))
    CopyAttachments(item, record);
  else
    SendRunCounter(RUN_ITEM_FAILED);
}

void CSaveAttachStatusPage::OnUpdateCounter(quintptr code, qintptr lParam) {
  if (code != RUN_ATTACHMENT_SAVED) {
    CRunStatusPage::OnUpdateCounter(code, lParam);
    return;
  }
  attachmentsSaved_ += lParam ? static_cast<int>(lParam) : 1;
  IncrementCell(kCopiedColumn);
  if (savedTotalText_) savedTotalText_->setText(GetSavedTotalText());
}

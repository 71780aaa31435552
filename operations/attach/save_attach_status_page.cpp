#include "operations/attach/save_attach_status_page.h"

#include <QLabel>
#include <QLayout>

#include "app/preview/item_date_text.h"
#include "model/item/item.h"
#include "model/item/ole_date.h"
#include "operations/attach/attachment_files.h"
#include "operations/attach/folder_chain.h"
#include "operations/attach/item_folder_levels.h"
#include "operations/item_filter.h"
#include "operations/run/run_reader.h"
#include "operations/source_folder_tree.h"

namespace {

bool IsAddressBookType(int type) { return type == 14 || type == 16; }

// The name of the folder that holds an item by its date.
QString DateFolderName(const ST_GW_ITEM_INFO& item, QString pattern) {
  if (pattern.isEmpty()) pattern = QStringLiteral("%a %m/%d/%Y %I:%M %p");
  const std::optional<QDateTime> date = OleDateToDateTime(item.date);
  if (!date || date->date().year() <= 1900) return QStringLiteral("Unknown Date");
  return FormatDateTimeText(*date, pattern);
}

}  // namespace

CSaveAttachStatusPage::CSaveAttachStatusPage(QWidget* parent) : CRunStatusPage(parent) {}

CSaveAttachStatusPage::~CSaveAttachStatusPage() { StopWorker(); }

void CSaveAttachStatusPage::OnInitDialog() {
  CRunStatusPage::OnInitDialog();
  savedTotalText_ = new QLabel(GetSavedTotalText(), this);
  savedTotalText_->setObjectName(QStringLiteral("ctl1134"));
  layout()->addWidget(savedTotalText_);
}

void CSaveAttachStatusPage::SetTarget(const SaveAttachTarget& target) {
  target_ = target;
  targetSet_ = true;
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
  currentTargetFolder_ = target_.targetFolder;
}

RunFolderRow CSaveAttachStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  QString sourcePath = folder.folderPath;
  sourcePath.replace(QLatin1String(kFolderLevelSeparator), QStringLiteral("/"));
  currentTargetFolder_ = target_.targetFolder;
  if (target_.byFolderName && !folder.text.isEmpty()) {
    const QString chain = CreateFolderChain(target_.targetFolder + u'/' + sourcePath);
    if (!chain.isEmpty()) currentTargetFolder_ = chain;
  }
  return {folder.folderPath, currentTargetFolder_};
}

QString CSaveAttachStatusPage::ItemFolder(const ST_GW_ITEM_INFO& item) const {
  QString folder = currentTargetFolder_;
  if (target_.byMessageDate) folder = AddItemFolderLevel(folder, DateFolderName(item, target_.dateFormat));
  if (target_.bySubjectName) folder = AddItemFolderLevel(folder, SubjectFolderName(item.subject));
  return folder;
}

void CSaveAttachStatusPage::HandleItem(const ST_GW_ITEM_INFO& item) {
  // Items without attachments are not counted at all.
  if (item.attachmentFlag == 0) {
    SetProgressText();
    return;
  }
  if (IsItemFiltered(Filter(), item.kind, item.sender, item.date)) {
    SendRunCounter(RUN_ITEM_SEEN);
    SendRunCounter(RUN_ITEM_FILTERED);
    return;
  }
  SendRunCounter(RUN_ITEM_SEEN);
  Pump();
  CQvGWItem record;
  record.ResetContent();
  QString errorText;
  const bool fetched = IsAddressBookType(item.type) ? Reader()->FetchExportContact(&record, errorText)
                                                    : Reader()->FetchExportItem(&record, errorText);
  // An item that could not be read is not counted as processed: S stays below T.
  if (!fetched) return;
  const QString folder = ItemFolder(item);
  SendRunCounter(RUN_ITEM_PROCESSED);
  CopyItemAttachments(record, folder, [this] { SendRunCounter(RUN_ATTACHMENT_SAVED); });
  Pump();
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

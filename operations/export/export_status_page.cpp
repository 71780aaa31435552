#include "operations/export/export_status_page.h"

#include <QFileInfo>

#include "model/item/item.h"
#include "model/item/item_info.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_target_page.h"
#include "operations/run/run_reader.h"
#include "operations/source/item_filter.h"
#include "operations/source/source_filter_page.h"

CExportStatusPage::CExportStatusPage(QWidget* parent) : CRunStatusPage(parent) {}

// The worker ends before the run it drives goes.
CExportStatusPage::~CExportStatusPage() { StopWorker(); }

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
    PstExportInputs inputs;
    inputs.existingPstPath = newFiles ? QString() : targetPage->CheckedPstPath();
    inputs.password = newFiles && targetPage->PasswordOption() ? targetPage->Password() : QString();
    inputs.unicode = targetPage->Unicode() != 0;
    inputs.pstFolder = targetPage->PstFolder();
    if (targetPage->Split()) inputs.splitLimit = targetPage->SplitLimit();
    inputs.profileName = targetPage->AddToProfile() ? targetPage->ProfileName() : QString();
    run_.SetInputs(std::move(inputs));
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

bool CExportStatusPage::BeginRun() { return run_.Begin(); }

TopLevelOpening CExportStatusPage::OpenTopLevelItem(const RunFolderNode& mailbox) {
  return run_.OpenMailbox(mailbox.text) ? TopLevelOpening::Opened : TopLevelOpening::Failed;
}

void CExportStatusPage::CloseTopLevelItem(const RunFolderNode& mailbox) {
  Q_UNUSED(mailbox);
  run_.CloseMailbox();
}

void CExportStatusPage::EndRun() { run_.End(); }

RunFolderRow CExportStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  // A chain that cannot be made leaves no current folder: the folder's items then fail.
  QString errorText;
  run_.PrepareFolder(folder.paths, errorText);
  return {folder.paths.sourcePath, folder.paths.targetPath};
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
    fetched = Reader()->FetchAnnouncedItem(item.type, record.get(), errorText);
  }
  // A stop or skip that cut the fetch short fails nothing. Had an item before ended the folder, or
  // a stop or skip come while it was placed, the reader would not have announced this one. Either
  // way it goes uncounted, its transfer files with its record.
  const qint64 transferBytes = fetched ? QFileInfo(record->mimeFilePath).size() : 0;
  if ((!filtered && !fetched && Run().FolderEnding()) || !run_.MakeRoomFor(transferBytes)) {
    Run().LeaveAnnouncedItem();
    return;
  }
  SendRunCounter(RUN_ITEM_SEEN);
  if (filtered) {
    SendRunCounter(RUN_ITEM_FILTERED);
    return;
  }
  Pump();
  if (!fetched) {
    run_.FailUnreadItem(item, errorText);
    return;
  }
  run_.Place(item, std::move(record), transferBytes);
}

void CExportStatusPage::FinishFolderItems() { run_.FinishFolder(); }

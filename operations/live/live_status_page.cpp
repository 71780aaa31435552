/*
 * Specialises the export status page for a live run. The constructor hands the run a
 * LiveSessionTarget whose session is filled in from the wizard's target page when the run takes
 * its inputs. Top-level mailboxes need no opening or closing, and each folder's target path serves
 * as both texts of its row. Before an item is handled, the page checks that its folder chain was
 * prepared; if not, the item and then its whole folder are failed with a reason that names the
 * target folder.
 */
#include "operations/live/live_status_page.h"

#include <QTreeWidget>

#include "common/shown_value.h"
#include "model/helpers/folder_paths.h"
#include "operations/live/live_export_sheet.h"
#include "operations/live/live_session_target.h"
#include "operations/live/live_target_page.h"
#include "operations/run/item_failure_reason.h"
#include "operations/source/source_folder_tree.h"

namespace {

// Built once from the target's UTF-16 constant, so the run's failure texts and this page's own
// reasons name the target the same way.
const QString kTargetText = QString::fromUtf16(LiveSessionTarget::kTargetText);

}  // namespace

CExportInLiveExchangeStatusPage::CExportInLiveExchangeStatusPage(QWidget* parent)
    : CExportStatusPage(parent), target_(new LiveSessionTarget) {
  // The unique_ptr takes ownership; target_ stays a plain pointer into it and is valid while the
  // run keeps the target.
  SetPstTarget(std::unique_ptr<ExportPstTarget>(target_));
  ExportRun().SetTargetText(kTargetText);
}

void CExportInLiveExchangeStatusPage::OnInitDialog() {
  CExportStatusPage::OnInitDialog();
  // Done after the base set-up, which creates the grid the column belongs to.
  Grid()->setColumnHidden(kHiddenPathColumn, true);
}

QList<RunGridColumn> CExportInLiveExchangeStatusPage::GridColumns() const {
  // The second field of each entry is the width; the first column's 0 suits its being hidden.
  return {{QStringLiteral("PST Folder Name"), 0},  {QStringLiteral("Target Folder"), 120},
          {QStringLiteral("Item Count"), 60},      {QStringLiteral("Processed Items"), 60},
          {QStringLiteral("Filtered Items"), 60},  {QStringLiteral("Failed Items"), 60},
          {QStringLiteral("Status"), 70}};
}

void CExportInLiveExchangeStatusPage::TakeInputs() {
  auto* sheet = SheetAs<CExportInLiveExchangeSheet>();
  // Without the sheet or its target page the target keeps a null session, so IsOpen is false and
  // every placement fails.
  if (auto* targetPage = sheet ? sheet->TargetPage() : nullptr)
    target_->SetSession(&targetPage->Session());
  // Target paths repeat the source paths: no mapping file is loaded for this run.
  if (CSourceFolderTree* tree = SourceTree()) tree->ClearFolderMapping();
}

TopLevelOpening CExportInLiveExchangeStatusPage::OpenTopLevelItem(const RunFolderNode& mailbox) {
  Q_UNUSED(mailbox);
  // Every mailbox goes into the one store the session holds.
  return TopLevelOpening::Opened;
}

void CExportInLiveExchangeStatusPage::CloseTopLevelItem(const RunFolderNode& mailbox) { Q_UNUSED(mailbox); }

RunFolderRow CExportInLiveExchangeStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  QString errorText;
  // The error text is not reported here: a failed preparation shows up in HandleItem, which finds
  // no folder chain for the folder's items.
  ExportRun().PrepareFolder(folder.paths, errorText);
  return {folder.paths.targetPath, folder.paths.targetPath};
}

void CExportInLiveExchangeStatusPage::HandleItem(const ST_GW_ITEM_INFO& item) {
  QString reason;
  if (ExportRun().HasFolderChain(&reason)) {
    CExportStatusPage::HandleItem(item);
    return;
  }
  // Without its target folder none of the folder's items has a place: the folder ends here,
  // failed, rather than its items going anywhere else.
  const RunFolderNode* folder = CurrentSourceItem();
  const QString failure = ItemFailureReason(
      QStringLiteral("The target folder \"%1\" could not be opened in %2")
          .arg(ShownValue(ShownFolderPath(folder ? folder->paths.targetPath : QString())), kTargetText),
      reason);
  // The item is first counted as seen, then failed with the reason, and only then is the folder
  // ended with the same reason.
  SendRunCounter(RUN_ITEM_SEEN);
  FailItem(item, failure, kFailedBeforeCreation);
  FailCurrentFolder(failure);
}

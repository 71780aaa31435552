/*
 * Exports several source mailboxes into their mapped target mailboxes and reports the export in
 * the grid, with one group per source and target pair. TakeInputs hands the target page's session
 * and the mapping page's rows to work_ before the run. For each top-level mailbox,
 * OpenTopLevelItem lets work_ open the target and then opens a group, fails the mailbox with a
 * reason row, or leaves it out. Folder rows then land under currentGroup_ through RowGroup.
 * Worker-side steps make their grid changes inside RunOnUiThread.
 */
#include "operations/multi/multi_status_page.h"

#include <QTreeWidget>

#include "operations/live/live_session_target.h"
#include "operations/multi/mailbox_lookups.h"
#include "operations/multi/multi_mapping_page.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_target_page.h"
#include "platform/ui/report_columns.h"

// The export run owns target_ once SetPstTarget takes it, but the raw pointer is kept so
// TakeInputs can still give it the session.
CExportMultipleMailboxInLiveStatusPage::CExportMultipleMailboxInLiveStatusPage(QWidget* parent)
    : CExportStatusPage(parent), target_(new LiveSessionTarget) {
  SetPstTarget(std::unique_ptr<ExportPstTarget>(target_));
  ExportRun().SetTargetText(QString::fromUtf16(LiveSessionTarget::kTargetText));
}

// The worker ends before the run it drives goes.
CExportMultipleMailboxInLiveStatusPage::~CExportMultipleMailboxInLiveStatusPage() { StopWorker(); }

// Example: GroupText("Ann", "Bob") replaces S<> and then T<>, giving From Source "Ann" To
// Target"Bob" followed by a trailing space.
QString CExportMultipleMailboxInLiveStatusPage::GroupText(const QString& sourceMailbox, const QString& targetMailbox) {
  QString text = QStringLiteral("From Source \"S<>\" To Target\"T<>\" ");
  text.replace(QStringLiteral("S<>"), sourceMailbox);
  return text.replace(QStringLiteral("T<>"), targetMailbox);
}

QList<RunGridColumn> CExportMultipleMailboxInLiveStatusPage::GridColumns() const {
  return {{QStringLiteral("Source Folder Name"), 120}, {QStringLiteral("Target Folder Name"), 120},
          {QStringLiteral("Item Count"), 40},          {QStringLiteral("Process Item Count"), 40},
          {QStringLiteral("Fiters Items"), 40},        {QStringLiteral("Failed Items"), 40},
          {QStringLiteral("Status"), 70}};
}

void CExportMultipleMailboxInLiveStatusPage::TakeInputs() {
  // With no target page the session stays null, and both target_ and work_ receive that null.
  CLiveExchangeSession* session = nullptr;
  if (auto* targetPage = TargetPageOf(*this)) session = targetPage->Session();
  target_->SetSession(session);
  std::deque<MailboxMapping> mappings;
  if (auto* mappingPage = MappingPageOf(*this)) {
    QTreeWidget* grid = mappingPage->Grid();
    // Testing grid in the loop condition means a null grid yields no mappings.
    for (int index = 0; grid && index < grid->topLevelItemCount(); ++index) {
      const QTreeWidgetItem* row = grid->topLevelItem(index);
      // Each row gives its source name and its trimmed target name; the target record starts as
      // null and is only looked up below.
      MailboxMapping mapping{row->text(CExportMultipleMailboxInLiveMappingPage::kSourceMailboxColumn),
                             CExportMultipleMailboxInLiveMappingPage::TargetMailboxName(row).trimmed(), nullptr};
      // Only rows that have a source tree item get a target record, looked up by name on the
      // mapping page's target server; other rows keep a null target.
      if (CExportMultipleMailboxInLiveMappingPage::SourceTreeItem(row))
        mapping.target = FindMailboxNamed(mappingPage->TargetServer(), mapping.targetName);
      mappings.push_back(mapping);
    }
  }
  // The mappings are moved into work_, which OpenTargetMailbox and LeaveMailbox later consult with
  // each mailbox's text.
  work_.SetInputs(session, std::move(mappings));
  // Target folders repeat the source folders' names: this run uses no folder-mapping file.
  if (CSourceFolderTree* tree = SourceTree()) tree->ClearFolderMapping();
}

void CExportMultipleMailboxInLiveStatusPage::OpenGroup(const QString& sourceMailbox, const QString& targetMailbox) {
  // Each group is a new top-level grid row. Setting currentGroup_ makes RowGroup place the
  // following folder rows under it until the next group opens.
  currentGroup_ = new QTreeWidgetItem(Grid());
  currentGroup_->setText(0, GroupText(sourceMailbox, targetMailbox));
  currentGroup_->setFirstColumnSpanned(true);
  currentGroup_->setExpanded(true);
}

void CExportMultipleMailboxInLiveStatusPage::FailMailbox(const QString& sourceMailbox, const QString& targetMailbox,
                                                         const QString& reason) {
  // Opens the mailbox's group and adds one row: the source mailbox in the target column, zero in
  // each column from kItemCountColumn up to kStatusColumn, and the reason in the status column.
  RunOnUiThread([&] {
    OpenGroup(sourceMailbox, targetMailbox);
    auto* row = new QTreeWidgetItem(currentGroup_);
    ui::ShowWholeCellText(*row, kTargetColumn, sourceMailbox);
    for (int column = kItemCountColumn; column < kStatusColumn; ++column) row->setData(column, Qt::DisplayRole, 0);
    ui::ShowWholeCellText(*row, kStatusColumn, reason);
  });
}

TopLevelOpening CExportMultipleMailboxInLiveStatusPage::OpenTopLevelItem(const RunFolderNode& mailbox) {
  // work_ decides among three outcomes. Opened gives a group whose folders are exported, Failed
  // gives a group with a reason row, and LeftOut opens no group here.
  const TargetMailboxOpening opening = work_.OpenTargetMailbox(mailbox.text);
  switch (opening.outcome) {
    case TargetMailboxOpening::Outcome::Opened:
      RunOnUiThread([&] { OpenGroup(mailbox.text, opening.targetMailbox); });
      return TopLevelOpening::Opened;
    case TargetMailboxOpening::Outcome::Failed:
      // The rows of its folders, not exported, follow in its group.
      FailMailbox(mailbox.text, opening.targetMailbox, opening.failure);
      return TopLevelOpening::Failed;
    // LeftOut breaks out to the return after the switch, so no group is opened for it.
    case TargetMailboxOpening::Outcome::LeftOut: break;
  }
  return TopLevelOpening::LeftOut;
}

void CExportMultipleMailboxInLiveStatusPage::CloseTopLevelItem(const RunFolderNode& mailbox) {
  Q_UNUSED(mailbox);
  // Nothing of the mailbox itself is closed here; only the export run's items still in flight are
  // finished before the run moves on.
  ExportRun().FinishItemsInFlight();
}

void CExportMultipleMailboxInLiveStatusPage::LeaveTopLevelItem(const RunFolderNode& mailbox) {
  // work_ supplies the target name for the group text even though this mailbox's folders are not
  // exported.
  const QString targetMailbox = work_.LeaveMailbox(mailbox.text);
  RunOnUiThread([&] { OpenGroup(mailbox.text, targetMailbox); });
}

RunFolderRow CExportMultipleMailboxInLiveStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  QString errorText;
  // A folder that cannot be prepared is refused, with the error text or "Failed" when that text is
  // empty. The source and target paths are returned either way.
  if (!ExportRun().PrepareFolder(folder.paths, errorText))
    RefuseFolder(errorText.isEmpty() ? QStringLiteral("Failed") : errorText);
  return {folder.paths.sourcePath, folder.paths.targetPath};
}

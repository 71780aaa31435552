#include "operations/multi/multi_status_page.h"

#include <QTreeWidget>

#include "operations/live/live_session_target.h"
#include "operations/multi/multi_mapping_page.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_target_page.h"
#include "platform/ui/report_columns.h"
#include "targets/live_exchange_session.h"

CExportMultipleMailboxInLiveStatusPage::CExportMultipleMailboxInLiveStatusPage(QWidget* parent)
    : CExportStatusPage(parent), target_(new LiveSessionTarget) {
  SetPstTarget(std::unique_ptr<ExportPstTarget>(target_));
}

CExportMultipleMailboxInLiveStatusPage::~CExportMultipleMailboxInLiveStatusPage() {
  StopWorker();
  pool_.reset();
}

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

void CExportMultipleMailboxInLiveStatusPage::OnSetActive() {
  if (!pool_) pool_ = std::make_unique<CWorkerSlotPool>();
  CRunStatusPage::OnSetActive();
}

void CExportMultipleMailboxInLiveStatusPage::TakeInputs() {
  if (auto* targetPage = TargetPageOf(*this))
    session_ = targetPage->Session();
  target_->SetSession(session_);
  mappings_.clear();
  if (auto* mappingPage = MappingPageOf(*this)) {
    QTreeWidget* grid = mappingPage->Grid();
    for (int index = 0; grid && index < grid->topLevelItemCount(); ++index) {
      const QTreeWidgetItem* row = grid->topLevelItem(index);
      MailboxMapping mapping{row->text(CExportMultipleMailboxInLiveMappingPage::kSourceMailboxColumn),
                             CExportMultipleMailboxInLiveMappingPage::TargetMailboxName(row).trimmed(), nullptr};
      if (!mapping.targetName.isEmpty() && CExportMultipleMailboxInLiveMappingPage::SourceTreeItem(row))
        mapping.target = CExportMultipleMailboxInLiveMappingPage::TargetMailbox(row);
      mappings_.push_back(mapping);
    }
  }
  // Target folders repeat the source folders' names: this run uses no folder-mapping file.
  if (CSourceFolderTree* tree = SourceTree()) tree->ClearFolderMapping();
}

CExportMultipleMailboxInLiveStatusPage::MailboxMapping CExportMultipleMailboxInLiveStatusPage::TakeMapping(
    const QString& sourceMailbox) {
  for (auto it = mappings_.begin(); it != mappings_.end(); ++it) {
    if (it->sourceMailbox != sourceMailbox) continue;
    const MailboxMapping mapping = *it;
    mappings_.erase(it);
    return mapping;
  }
  return {sourceMailbox, QString(), nullptr};
}

void CExportMultipleMailboxInLiveStatusPage::OpenGroup(const QString& sourceMailbox, const QString& targetMailbox) {
  currentGroup_ = new QTreeWidgetItem(Grid());
  currentGroup_->setText(0, GroupText(sourceMailbox, targetMailbox));
  currentGroup_->setFirstColumnSpanned(true);
  currentGroup_->setExpanded(true);
}

void CExportMultipleMailboxInLiveStatusPage::FailMailbox(const QString& reason) {
  CountFailedMailbox();
  RunOnUiThread([this, &reason] {
    OpenGroup(sourceMailboxName_, targetMailboxName_);
    auto* row = new QTreeWidgetItem(currentGroup_);
    ui::ShowWholeCellText(*row, kTargetColumn, sourceMailboxName_);
    for (int column = kItemCountColumn; column < kStatusColumn; ++column) row->setData(column, Qt::DisplayRole, 0);
    ui::ShowWholeCellText(*row, kStatusColumn, reason);
  });
}

bool CExportMultipleMailboxInLiveStatusPage::OpenTopLevelItem(const RunFolderNode& mailbox) {
  const MailboxMapping mapping = TakeMapping(mailbox.text);
  sourceMailboxName_ = mailbox.text;
  targetMailboxName_ = mapping.targetName;
  if (!mapping.target) {
    FailMailbox(mapping.targetName.isEmpty()
                    ? QStringLiteral("No target mailbox is mapped.")
                    : QStringLiteral("No target mailbox is named \"%1\".").arg(mapping.targetName));
    return false;
  }
  if (!session_) return false;
  QString errorText;
  const bool opened = session_->OpenTargetMailbox(mapping.target, errorText);
  targetMailboxName_ = session_->GetStoreName();
  if (targetMailboxName_.isEmpty()) targetMailboxName_ = mapping.target->field[ST_MAILBOX_DETAIL::kDisplayName];
  if (opened) {
    RunOnUiThread([this] { OpenGroup(sourceMailboxName_, targetMailboxName_); });
    return true;
  }
  FailMailbox(errorText.isEmpty() ? QStringLiteral("Can not open target Mailbox") : errorText);
  return false;
}

void CExportMultipleMailboxInLiveStatusPage::CloseTopLevelItem(const RunFolderNode& mailbox) {
  Q_UNUSED(mailbox);
  ExportRun().FinishItemsInFlight();
  WaitPoolIdle();
}

void CExportMultipleMailboxInLiveStatusPage::EndRun() {
  WaitPoolIdle();
  CExportStatusPage::EndRun();
}

void CExportMultipleMailboxInLiveStatusPage::WaitPoolIdle() {
  if (pool_) pool_->WaitAllIdle(WindowHandle());
}

qintptr CExportMultipleMailboxInLiveStatusPage::OnPoolWaitTick() {
  Pump();
  return 1;
}

qintptr CExportMultipleMailboxInLiveStatusPage::OnRunMessage(quint32 message, quintptr wParam, qintptr lParam) {
  Q_UNUSED(wParam);
  Q_UNUSED(lParam);
  return message == UM_POOLWAIT ? OnPoolWaitTick() : 0;
}

RunFolderRow CExportMultipleMailboxInLiveStatusPage::PrepareFolderTarget(const RunFolderNode& folder) {
  ExportRun().FinishItemsInFlight();
  WaitPoolIdle();
  QString errorText;
  if (!ExportRun().PrepareFolder(folder.paths, errorText))
    RefuseFolder(errorText.isEmpty() ? QStringLiteral("Failed") : errorText);
  return {folder.paths.sourcePath, folder.paths.targetPath};
}

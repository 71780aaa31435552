/*
 * Runs the save-attachments wizard's final page. The base run page drives the run and its grid.
 * This page supplies the columns, the counter rules and the inputs, which TakeInputs reads from
 * the sheet's target page. It handles RUN_ATTACHMENT_SAVED itself, by raising the Copied column
 * and the total label.
 */
#include "operations/attach/save_attach_status_page.h"

#include <QLabel>
#include <QLayout>

#include "operations/attach/save_attach_sheet.h"
#include "operations/attach/save_attach_target_page.h"

CSaveAttachStatusPage::CSaveAttachStatusPage(QWidget* parent) : CRunStatusPage(parent) {}

// The worker ends before the run it drives goes.
CSaveAttachStatusPage::~CSaveAttachStatusPage() { StopWorker(); }

// The total label is added after the base init, below whatever the page already holds.
void CSaveAttachStatusPage::OnInitDialog() {
  CRunStatusPage::OnInitDialog();
  savedTotalText_ = new QLabel(GetSavedTotalText(), this);
  savedTotalText_->setObjectName(QStringLiteral("ctl1134"));
  layout()->addWidget(savedTotalText_);
}

QString CSaveAttachStatusPage::GetSavedTotalText() const {
  return QStringLiteral("Total attachment save count = %1").arg(work_.AttachmentsSaved());
}

QList<RunGridColumn> CSaveAttachStatusPage::GridColumns() const {
  return {{QStringLiteral("Source Folder"), 120},  {QStringLiteral("Target Folder"), 100},
          {QStringLiteral("Item Count"), 40},      {QStringLiteral("Filtered Items"), 40},
          {QStringLiteral("Processed Items"), 40}, {QStringLiteral("Copied Attachments"), 40},
          {QStringLiteral("Status"), 70}};
}

// RUN_ATTACHMENT_SAVED has no rule here; OnUpdateCounter handles it.
QList<RunCounterRule> CSaveAttachStatusPage::CounterRules() const {
  return {{RUN_ITEM_SEEN, kItemCountColumn, true, false},
          {RUN_ITEM_FILTERED, kFilteredColumn, false, true},
          {RUN_ITEM_PROCESSED, kProcessedColumn, false, true}};
}

// Without a sheet or a target page, a default SaveAttachTarget is used.
void CSaveAttachStatusPage::TakeInputs() {
  auto* sheet = SheetAs<CSaveAttachSheet>();
  auto* targetPage = sheet ? sheet->TargetPage() : nullptr;
  work_.SetInputs(targetPage ? targetPage->Target() : SaveAttachTarget(), Filter());
}

void CSaveAttachStatusPage::OnUpdateCounter(quintptr code, qintptr lParam) {
  if (code != RUN_ATTACHMENT_SAVED) {
    CRunStatusPage::OnUpdateCounter(code, lParam);
    return;
  }
  // The run's total takes lParam, while the Copied cell goes up by one per message.
  work_.CountSaved(lParam);
  IncrementCell(kCopiedColumn);
  if (savedTotalText_) savedTotalText_->setText(GetSavedTotalText());
}

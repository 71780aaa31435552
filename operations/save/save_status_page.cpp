/*
 * Adapts the generic run status page to saving items. It declares the grid columns and the counter
 * each column adds up, passes folders and items to its SaveItemsRun, and fills that run's inputs
 * from the sheet's target page.
 */
#include "operations/save/save_status_page.h"

#include <QPushButton>

#include "operations/save/save_sheet.h"
#include "operations/save/save_target_group.h"
#include "operations/save/save_target_page.h"

CSaveStatusPage::CSaveStatusPage(QWidget* parent) : CRunStatusPage(parent) {}

// The worker ends before the run it drives goes.
CSaveStatusPage::~CSaveStatusPage() { StopWorker(); }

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
  // With no save sheet or target page the inputs stay at their defaults: an empty target folder,
  // no hierarchy and .msg files.
  const auto* sheet = SheetAs<CSaveSheet>();
  const auto* targetPage = sheet ? sheet->TargetPage() : nullptr;
  SaveItemsInputs inputs;
  if (targetPage) {
    const CSaveTargetGroup& group = targetPage->Group();
    inputs = {group.TargetFolder(), group.ByFolderName() != 0, group.ByMessageDate() != 0, group.DateFormat(),
              group.SaveType() == kSaveTypeEml};
  }
  work_.SetInputs(inputs, Filter());
}

/*
 * Runs the page's side of a run. OnInitDialog builds the grid, progress text and skip button, and
 * OnSetActive gathers the folder and filter pages' inputs and starts the FolderRun over a copy of
 * the source tree. The run then calls back into the view methods at the end, which turn its
 * reports into rows, counter cells, status texts, tooltips and the sheet's final buttons.
 * currentRow_ is the row that counters and the close write to; a refused folder leaves it null, so
 * they touch no row until the next one is added.
 */
#include "operations/run/run_status_page.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/helpers/folder_paths.h"
#include "model/helpers/message_pump.h"
#include "operations/run/run_reader.h"
#include "operations/run/run_sheet.h"
#include "operations/source/message_box.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/report_columns.h"
#include "platform/ui/wrapped_tool_tips.h"

namespace {

// The status texts a row can end with; the status column is fitted to these texts when the grid is
// built, so a text added here belongs in that list as well.
const QString kRunningText = QStringLiteral("Running");
const QString kCompletedText = QStringLiteral("Completed");
const QString kSkippedText = QStringLiteral("Process Skiped");
const QString kFailedText = QStringLiteral("Failed");
const QString kStoppedText = QStringLiteral("Stopped");

}  // namespace

CRunStatusPage::CRunStatusPage(QWidget* parent) : ui::WizardPage(parent) {}

// The run calls back into this page as both its kind and its view, so its worker is joined here
// before the page's members go away.
CRunStatusPage::~CRunStatusPage() { StopWorker(); }

void CRunStatusPage::OnInitDialog() {
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTreeWidget(this);
  grid_->setObjectName(kGridName);
  grid_->setRootIsDecorated(false);
  // Every row is one line of text; without this each counter update of an item measures the
  // whole row again.
  grid_->setUniformRowHeights(true);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  const QList<RunGridColumn> columns = GridColumns();
  QStringList titles;
  QList<int> widths;
  for (const RunGridColumn& column : columns) {
    titles << column.title;
    widths << column.width;
  }
  grid_->setHeaderLabels(titles);
  ui::SetDesignColumnWidths(*grid_, widths);
  // The status is the last of GridColumns: with four columns it is column 3, and only column 2
  // lies between target and status as a counter.
  statusColumn_ = columns.size() - 1;
  ui::FitColumnToTexts(*grid_, statusColumn_, {kRunningText, kCompletedText, kSkippedText, kFailedText, kStoppedText});
  // However long the folder paths, the sheet keeps its width and its status column in view.
  ui::ShareWidthAmong(*grid_, {kSourceColumn, kTargetColumn});
  ui::WrapCellToolTips(*grid_);
  run_.SetCounterRules(CounterRules());
  progressText_ = new QLabel(this);
  progressText_->setObjectName(kProgressTextName);
  skipButton_ = new QPushButton(QStringLiteral("Skip Process"), this);
  skipButton_->setObjectName(kSkipButtonName);
  skipButton_->setEnabled(false);
  connect(skipButton_, &QPushButton::clicked, this, &CRunStatusPage::OnSkipProcess);
  layout->addWidget(grid_, 1);
  layout->addWidget(progressText_);
  layout->addWidget(skipButton_, 0, Qt::AlignRight);
  SetProgressText();
}

void CRunStatusPage::OnSetActive() {
  // Activating the page again, for example after going back, does not start a second run.
  if (run_.HasStarted()) return;
  ui::WizardSheet* sheet = Sheet();
  sheet->PostWizardButtons(ui::kWizardDisabledFinish);
  sheet->CancelButton()->setText(QStringLiteral("Stop"));
  auto* runSheet = SheetAs<CRunSheet>();
  if (auto* folderPage = runSheet ? runSheet->FolderPage() : nullptr) {
    sourceTree_ = &folderPage->Tree();
    // A reader given through SetReader before activation is kept; only without one is a bridge
    // reader made from the folder page, owned by bridgeReader_.
    if (!run_.Reader()) {
      bridgeReader_ = MakeBridgeRunReader(folderPage->Bridge());
      run_.SetReader(bridgeReader_.get());
    }
  }
  if (auto* filterPage = runSheet ? runSheet->FilterPage() : nullptr) {
    filter_ = filterPage->Filter();
    useFolderMapping_ = filterPage->UseFolderMapping();
  }
  TakeInputs();
  // TakeInputs runs before the tree is copied; with no folder page the run starts over an empty
  // tree.
  run_.Start(sourceTree_ ? CopyRunFolderTree(*sourceTree_) : RunFolderNode(), sheet->windowTitle());
}

void CRunStatusPage::ConfirmedStop() {
  run_.Stop();
  EnterStoppingState();
}

void CRunStatusPage::EnterStoppingState() {
  QPushButton* cancel = Sheet()->CancelButton();
  cancel->setText(QStringLiteral("Cancel"));
  cancel->setEnabled(false);
}

void CRunStatusPage::OnSkipProcess() {
  // The run pauses before the modal question, so the worker sleeps while the user decides.
  // AnswerSkip is true only when the folder really ends as skipped, and only then is the button
  // turned off.
  run_.AskSkip();
  const int answer = ui::Dialogs().MessageBox({this, QStringLiteral("Are you sure you want to stop Current Folder Process?"),
                                               QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
  if (run_.AnswerSkip(answer == ui::IDYES)) skipButton_->setEnabled(false);
}

QString CRunStatusPage::GetProgressText(int processed) const {
  // With 3 items processed or filtered out of 5 seen this reads "Process 3 of 5 Item".
  QString text = QStringLiteral("Process <<S>> of <<T>> Item");
  text.replace(QStringLiteral("<<S>>"), QString::number(processed));
  text.replace(QStringLiteral("<<T>>"), QString::number(run_.ItemsSeen()));
  return text;
}

void CRunStatusPage::SetProgressText() {
  // The label does not exist before OnInitDialog, so nothing is shown then.
  if (progressText_) progressText_->setText(GetProgressText(run_.ItemsProcessedOrFiltered()));
}

void CRunStatusPage::OnUpdateCounter(quintptr code, qintptr lParam) {
  Q_UNUSED(lParam);
  run_.ApplyCounterRule(code);
}

RunFolderRow CRunStatusPage::NotExportedFolderRow(const RunFolderNode& folder) {
  return {folder.paths.sourcePath, folder.paths.targetPath};
}

void CRunStatusPage::Pump() { PumpMessages(); }

// --- What the run shows ---

void CRunStatusPage::RowAdded(const RunFolderRow& row, const QString& refusal) {
  QTreeWidgetItem* group = RowGroup();
  auto* item = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(grid_);
  ui::ShowWholeCellText(*item, kSourceColumn, ShownFolderPath(row.sourceFolder));
  ui::ShowWholeCellText(*item, kTargetColumn, ShownFolderPath(row.targetFolder));
  // The counter cells between target and status start at the number 0, so that CellCounted can add
  // 1 to a number.
  for (int column = kTargetColumn + 1; column < statusColumn_; ++column) item->setData(column, Qt::DisplayRole, 0);
  // A refused folder shows its reason in the status cell and gets no current row, so its counters
  // and its close do nothing.
  if (!refusal.isEmpty()) {
    ui::ShowWholeCellText(*item, statusColumn_, refusal);
    currentRow_ = nullptr;
    return;
  }
  item->setText(statusColumn_, kRunningText);
  currentRow_ = item;
}

void CRunStatusPage::RowClosed(RunState::FolderEnd end, const QString& detail, const QString& failedItems) {
  if (!currentRow_) return;
  QString status = kCompletedText;
  switch (end) {
    case RunState::FolderEnd::Completed: break;
    case RunState::FolderEnd::Skipped: status = kSkippedText; break;
    case RunState::FolderEnd::Failed: status = kFailedText; break;
    case RunState::FolderEnd::Stopped: status = kStoppedText; break;
  }
  ui::ShowWholeCellText(*currentRow_, statusColumn_, status);
  // A tooltip is set only when there is a reason or a failed item to show; otherwise the status
  // cell alone says how the row ended.
  if (detail.isEmpty() && failedItems.isEmpty()) return;
  // Why, or what the stop left, and which items failed: too long for the cells, it waits under
  // the pointer on the row's counters and status.
  QStringList lines = {detail.isEmpty() ? status : detail};
  if (!failedItems.isEmpty()) lines << failedItems;
  const QString tip = lines.join(u'\n');
  for (int column = kTargetColumn + 1; column <= statusColumn_; ++column) currentRow_->setToolTip(column, tip);
}

void CRunStatusPage::CellCounted(int column) {
  if (currentRow_) currentRow_->setData(column, Qt::DisplayRole, currentRow_->data(column, Qt::DisplayRole).toInt() + 1);
}

void CRunStatusPage::SkipAllowed(bool allowed) { skipButton_->setEnabled(allowed); }

void CRunStatusPage::ShowMessageBox(const QString& text) { ShowMessage(this, text); }

void CRunStatusPage::RunCompleted(const QString& text) {
  // After the run ends, only Finish is left to the user: Cancel and Skip Process are turned off
  // before the end text is shown.
  Sheet()->PostWizardButtons(ui::kWizardFinish);
  QPushButton* cancel = Sheet()->CancelButton();
  cancel->setText(QStringLiteral("Cancel"));
  cancel->setEnabled(false);
  skipButton_->setEnabled(false);
  ShowMessage(this, text);
}

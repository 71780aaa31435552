// The run-page frame over a scripted reader: the walk's order and rows, the counters, skip, stop,
// a stop after a skip, failed folders, a run that cannot begin, and a sheet closed mid-run.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <mutex>

#include "model/item/item.h"
#include "app/bridge/reader_client.h"
#include "common/shown_value.h"
#include "operations/run/run_sheet.h"
#include "operations/run/run_status_page.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/testing/cut_headers.h"
#include "platform/ui/testing/tree_rows.h"
#include "platform/win/messages.h"

// Readable failures for the texts compared below.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Items whose ID begins with "f" are filtered out, "x" are created but not placed; the others
// are processed. A test can act inside the handling of an item.
class TestRunPage : public CRunStatusPage {
 public:
  bool beginResult = true;
  std::function<void(TestRunPage&, const QString& id)> duringItem;
  QStringList prepared;      // worker thread, read after the run
  QStringList mailboxes;     // worker thread, read after the run
  std::atomic<bool> itemOffUiThread{false};
  std::atomic<bool> prepareOnUiThread{false};

  ~TestRunPage() override { StopWorker(); }

  using CRunStatusPage::ContinueFolderInNewRow;
  using CRunStatusPage::FailCurrentTopLevelItem;
  using CRunStatusPage::FailItem;

 protected:
  QList<RunGridColumn> GridColumns() const override {
    return {{"Source Folder", 120}, {"Target Folder", 120}, {"Item Count", 60}, {"Processed Items", 60},
            {"Filtered Items", 60}, {"Failed Items", 60},   {"Status", 70}};
  }
  QList<RunCounterRule> CounterRules() const override {
    return {{RUN_ITEM_SEEN, 2, true, false},
            {RUN_ITEM_PROCESSED, 3, false, true},
            {RUN_ITEM_FILTERED, 4, false, true},
            {RUN_ITEM_FAILED, 5, false, false}};
  }
  bool BeginRun() override { return beginResult; }
  TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) override {
    mailboxes << mailbox.text;
    return mailbox.text == "Closed" ? TopLevelOpening::LeftOut : TopLevelOpening::Opened;
  }
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override {
    if (QThread::currentThread() == thread()) prepareOnUiThread = true;
    prepared << folder.folderPath;
    return {folder.paths.sourcePath, "T:" + folder.paths.targetPath};
  }
  void HandleItem(const ST_GW_ITEM_INFO& item) override {
    if (QThread::currentThread() != thread()) itemOffUiThread = true;
    SendRunCounter(RUN_ITEM_SEEN);
    if (item.itemId.startsWith('f')) {
      SendRunCounter(RUN_ITEM_FILTERED);
      return;
    }
    CQvGWItem record;
    QString errorText;
    Reader()->FetchExportItem(&record, errorText);
    SendRunCounter(RUN_ITEM_PROCESSED);
    if (item.itemId.startsWith('x')) SendRunCounter(RUN_ITEM_FAILED);
    if (duringItem) duringItem(*this, item.itemId);
  }
};

// Acme: Inbox (checked) with Sub (checked), Calendar (unchecked) with Old (checked), the mailbox
// itself checked; Beta: Inbox (checked); Gamma: nothing checked; Closed: Inbox (checked), left
// out by the page.
struct RunWizard {
  FakeMainFolderTree main;
  QTreeWidgetItem* acme = main.AddMailbox("Acme");
  QTreeWidgetItem* inbox = main.AddFolder(acme, "Inbox");
  QTreeWidgetItem* sub = main.AddFolder(inbox, "Sub", 10);
  QTreeWidgetItem* calendar = main.AddFolder(acme, "Calendar", 1);
  QTreeWidgetItem* old = main.AddFolder(calendar, "Old", 1);
  QTreeWidgetItem* beta = main.AddMailbox("Beta");
  QTreeWidgetItem* betaInbox = main.AddFolder(beta, "Inbox");
  QTreeWidgetItem* gamma = main.AddMailbox("Gamma");
  QTreeWidgetItem* gammaInbox = main.AddFolder(gamma, "Inbox");
  QTreeWidgetItem* closed = main.AddMailbox("Closed");
  QTreeWidgetItem* closedInbox = main.AddFolder(closed, "Inbox");

  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  ScriptedRunReader reader;
  std::unique_ptr<CRunSheet> sheet = std::make_unique<CRunSheet>("Run");
  CSourceFolderPage* folderPage = new CSourceFolderPage;
  TestRunPage* page = new TestRunPage;

  // grow adds to the main tree before the wizard copies it.
  explicit RunWizard(const std::function<void(RunWizard&)>& grow = {}) {
    if (grow) grow(*this);
    reader.folders = {{"Acme<<GWTAG>>Inbox", {"a1", "f2", "x3"}},
                      {"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", {"s1"}},
                      {"Acme<<GWTAG>>Calendar<<GWTAG>>Old", {"o1", "o2"}},
                      {"Beta<<GWTAG>>Inbox", {"b1", "b2"}},
                      {"Closed<<GWTAG>>Inbox", {"c1"}}};
    main.setCurrentItem(inbox);
    page->SetReader(&reader);
    sheet->AddFolderPage(folderPage);
    sheet->AddFilterPage(new CSourceFilterPage(CSourceFilterPage::kExportMode));
    sheet->AddPage(page);
    sheet->SetMainWindow(main.Links());
    sheet->show();
    HandlePostedMessages();
    for (const char* name : {"Acme", "Acme/Inbox", "Acme/Inbox/Sub", "Acme/Calendar/Old", "Beta/Inbox", "Closed/Inbox"})
      Find(name)->setCheckState(0, Qt::Checked);
  }

  QTreeWidgetItem* Find(const QString& path) {
    QTreeWidgetItem* item = folderPage->Tree().GetRootItem();
    for (const QString& text : path.split('/')) {
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount() && !next; ++i)
        if (item->child(i)->text(0) == text) next = item->child(i);
      item = next;
    }
    return item;
  }

  void Run() {
    sheet->SetActivePage(2);
    EXPECT_TRUE(QTest::qWaitFor([this] { return page->IsCompleted(); }, 10000));
    HandlePostedMessages();
  }

  QStringList Rows() const { return ui::testing::TreeRows(*page->Grid()); }
  QString LastMessage() const { return dialogs.messages().isEmpty() ? QString() : dialogs.messages().last().text; }
};

const QStringList kAllRows = {"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|3|2|1|1|Completed",
                              "Inbox\\Sub|T:Inbox\\Sub|1|1|0|0|Completed", "Inbox|T:Inbox|2|2|0|0|Completed"};
const QStringList kSkippedRows = {"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|1|1|0|0|Process Skiped",
                                  "Inbox\\Sub|T:Inbox\\Sub|1|1|0|0|Completed", "Inbox|T:Inbox|2|2|0|0|Completed"};

TEST(RunEndText, SaysWhatFailedAndHowMuchElseSuccess) {
  const struct {
    RunEnd end;
    RunFailures failures;
    const char* text;
  } cases[] = {
      {RunEnd::Completed, {0, 0, 0, 0}, "Process completed successfully."},
      {RunEnd::Completed, {0, 0, 1, 0}, "Process completed with 1 item failed."},
      {RunEnd::Completed, {1, 0, 3, 0}, "Process completed with 1 mailbox and 3 items failed."},
      {RunEnd::Completed, {2, 1, 0, 0}, "Process completed with 2 mailboxes and 1 folder failed."},
      {RunEnd::Completed, {1, 2, 1, 0}, "Process completed with 1 mailbox, 2 folders and 1 item failed."},
      {RunEnd::Completed, {1, 0, 0, 1}, "Process completed with 1 mailbox failed; 1 folder not exported."},
      {RunEnd::Completed, {0, 0, 0, 3}, "Process completed with 3 folders not exported."},
      {RunEnd::Stopped, {0, 0, 0, 0}, "Process stop by user."},
      {RunEnd::Stopped, {0, 1, 2, 0}, "Process stop by user. Before the stop 1 folder and 2 items failed."},
      {RunEnd::Stopped, {1, 1, 0, 2}, "Process stop by user. Before the stop 1 mailbox and 1 folder failed; 2 folders not exported."},
      {RunEnd::Stopped, {0, 0, 0, 0, 1, 13}, "Process stop by user. 1 folder stopped with 13 items not exported."},
      {RunEnd::Stopped, {0, 0, 0, 0, 1, 1}, "Process stop by user. 1 folder stopped with 1 item not exported."},
      {RunEnd::Stopped, {0, 0, 2, 0, 1, 0}, "Process stop by user. 1 folder stopped. Before the stop 2 items failed."},
      // Folders a skip cut short.
      {RunEnd::Completed, {0, 0, 0, 0, 0, 0, 0, 1, 146}, "Process completed with 1 folder skipped with 146 items not exported."},
      {RunEnd::Completed, {0, 0, 0, 0, 0, 0, 0, 2, 0}, "Process completed with 2 folders skipped."},
      {RunEnd::Completed, {0, 1, 1, 1, 0, 0, 0, 1, 1},
       "Process completed with 1 folder and 1 item failed; 1 folder not exported; 1 folder skipped with 1 item not exported."},
      {RunEnd::Stopped, {0, 0, 0, 0, 1, 3, 0, 1, 2},
       "Process stop by user. 1 folder stopped with 3 items not exported. Before the stop 1 folder skipped with 2 items not exported."},
      // Folders cut short before their items were counted, and what failed folders left.
      {RunEnd::Stopped, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, "Process stop by user. 1 folder stopped with none of its items exported."},
      {RunEnd::Completed, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2}, "Process completed with 2 folders skipped with none of their items exported."},
      {RunEnd::Completed, {0, 0, 0, 0, 0, 0, 0, 3, 146, 0, 1},
       "Process completed with 3 folders skipped with 146 items not exported and none of the items of 1 of them exported."},
      {RunEnd::Failed, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2533},
       "Process could not be completed. 1 folder failed; 2533 items of failed folders not exported; 1 folder not exported."},
      {RunEnd::Failed, {0, 0, 0, 0}, "Process could not be completed."},
      {RunEnd::Failed, {0, 1, 2, 0}, "Process could not be completed. 1 folder and 2 items failed."},
      {RunEnd::Failed, {0, 1, 0, 3}, "Process could not be completed. 1 folder failed; 3 folders not exported."},
      // The items of a list the run left.
      {RunEnd::Failed, {0, 0, 1, 0, 0, 0, 2}, "Process could not be completed. 1 item failed; 2 items not exported."},
      {RunEnd::Failed, {0, 0, 0, 0, 0, 0, 1}, "Process could not be completed. 1 item not exported."},
      {RunEnd::Failed, {0, 1, 0, 2, 0, 0, 3}, "Process could not be completed. 1 folder failed; 2 folders and 3 items not exported."},
  };
  for (const auto& c : cases) EXPECT_EQ(RunEndText(c.end, c.failures), c.text);
}

TEST(RunStatusPage, WalksCheckedFoldersDepthFirstAndCountsEachItemOnce) {
  RunWizard wizard;
  wizard.Run();
  EXPECT_EQ(wizard.page->mailboxes, QStringList({"Acme", "Beta", "Closed"}));
  EXPECT_EQ(wizard.reader.transfers(),
            QStringList({"Acme<<GWTAG>>Calendar<<GWTAG>>Old", "Acme<<GWTAG>>Inbox", "Acme<<GWTAG>>Inbox<<GWTAG>>Sub",
                         "Beta<<GWTAG>>Inbox"}));
  EXPECT_EQ(wizard.Rows(), kAllRows);
  EXPECT_EQ(wizard.page->ItemsSeen(), 8);
  EXPECT_EQ(wizard.page->ItemsProcessedOrFiltered(), 8);
  EXPECT_EQ(wizard.page->ProgressLabel()->text(), "Process 8 of 8 Item");
  // x3 failed: the end says so.
  EXPECT_EQ(wizard.LastMessage(), "Process completed with 1 item failed.");
  EXPECT_FALSE(wizard.page->itemOffUiThread);
  EXPECT_FALSE(wizard.page->prepareOnUiThread);
  EXPECT_EQ(wizard.sheet->GetWizardButtons(), ui::kWizardFinish);
  EXPECT_FALSE(wizard.sheet->CancelButton()->isEnabled());
  EXPECT_FALSE(wizard.page->SkipButton()->isEnabled());
  // Once the run is over the sheet closes without asking.
  const int asked = wizard.dialogs.messages().size();
  wizard.sheet->reject();
  EXPECT_EQ(wizard.dialogs.messages().size(), asked);
  EXPECT_FALSE(wizard.sheet->isVisible());
}

// Folder paths as the main window's caption shows them, joined by backslashes, and whole however
// long: their cells' tooltips hold them where the columns cut them.
TEST(RunStatusPage, FolderPathsAreShownWholeWithBackslashes) {
  RunWizard wizard;
  const QString longName = QStringLiteral("Archive 2025 of the quarterly board minutes and their appendices");
  wizard.Find("Acme/Inbox/Sub")->setText(0, longName);
  wizard.reader.folders["Acme<<GWTAG>>Inbox<<GWTAG>>" + longName] = {"s1"};
  wizard.Run();
  const QString path = "Inbox\\" + longName;
  EXPECT_TRUE(wizard.Rows().contains(path + "|T:" + path + "|1|1|0|0|Completed")) << wizard.Rows().join('\n').toStdString();
  QStringList tips;
  for (int r = 0; r < wizard.page->Grid()->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* row = wizard.page->Grid()->topLevelItem(r);
    tips << row->toolTip(CRunStatusPage::kSourceColumn) + "|" + row->toolTip(CRunStatusPage::kTargetColumn);
  }
  EXPECT_TRUE(tips.contains(path + "|T:" + path)) << tips.join('\n').toStdString();
}

// Notices that only ask for a pump are never taken for an announcement, a record or not.
TEST(RunStatusPage, PumpOnlyNoticesAreNotHandledAsItems) {
  RunWizard wizard;
  wizard.reader.pumpNoticesWithRecord = true;
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), kAllRows);
  EXPECT_EQ(wizard.reader.fetches().size(), 7);
}

TEST(RunStatusPage, ShowsProgressAndStopWhileRunning) {
  RunWizard wizard;
  QString progress, cancelText;
  wizard.page->duringItem = [&](TestRunPage& page, const QString& id) {
    if (id != "o2") return;
    progress = page.ProgressLabel()->text();
    cancelText = page.Sheet()->CancelButton()->text();
  };
  wizard.Run();
  EXPECT_EQ(progress, "Process 2 of 2 Item");
  EXPECT_EQ(cancelText, "Stop");
}

// What a confirmation answered inside the handling of one item does to the run.
struct ConfirmationCase {
  const char* name;
  QList<int> answers;  // skip first (when asked), then stop
  bool askSkip;
  bool askStop;
  QStringList rows;
  const char* message;
};

class RunConfirmation : public ::testing::TestWithParam<ConfirmationCase> {};

TEST_P(RunConfirmation, EndsTheFolderOrTheRunAsAnswered) {
  const ConfirmationCase& c = GetParam();
  RunWizard wizard;
  for (int answer : c.answers) wizard.dialogs.AnswerMessage(answer);
  wizard.page->duringItem = [&](TestRunPage& page, const QString& id) {
    if (id != "a1") return;
    if (c.askSkip) page.OnSkipProcess();
    if (c.askStop) static_cast<CRunSheet*>(page.Sheet())->reject();
  };
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), c.rows);
  EXPECT_EQ(wizard.LastMessage(), c.message);
  EXPECT_LE(wizard.page->ItemsProcessedOrFiltered(), wizard.page->ItemsSeen());
  EXPECT_EQ(wizard.dialogs.unusedAnswers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunConfirmation,
    ::testing::Values(
        ConfirmationCase{"SkipDeclined", {ui::IDNO}, true, false, kAllRows, "Process completed with 1 item failed."},
        ConfirmationCase{"Skip", {ui::IDYES}, true, false, kSkippedRows,
                         "Process completed with 1 folder skipped with 2 items not exported."},
        ConfirmationCase{"StopDeclined", {ui::IDNO}, false, true, kAllRows, "Process completed with 1 item failed."},
        ConfirmationCase{"Stop", {ui::IDYES}, false, true, {"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|1|1|0|0|Stopped"}, "Process stop by user. 1 folder stopped with 2 items not exported."},
        ConfirmationCase{
            "StopAfterSkip", {ui::IDYES, ui::IDYES}, true, true, {"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|1|1|0|0|Stopped"}, "Process stop by user. 1 folder stopped with 2 items not exported."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunStatusPage, StopAsksTheQuestionAndKeepsTheSheetOpen) {
  RunWizard wizard;
  wizard.dialogs.AnswerMessage(ui::IDYES);
  bool visibleAfterStop = false;
  QString cancelText;
  wizard.page->duringItem = [&](TestRunPage& page, const QString& id) {
    if (id != "a1") return;
    static_cast<CRunSheet*>(page.Sheet())->reject();
    visibleAfterStop = page.Sheet()->isVisible();
    cancelText = page.Sheet()->CancelButton()->text();
  };
  wizard.Run();
  ASSERT_FALSE(wizard.dialogs.messages().isEmpty());
  EXPECT_EQ(wizard.dialogs.messages().first().text, "Do you want to stop process?");
  EXPECT_EQ(wizard.dialogs.messages().first().caption, "Confirmation");
  EXPECT_TRUE(visibleAfterStop);
  EXPECT_EQ(cancelText, "Cancel");
}

TEST(RunStatusPage, FoldersTheReaderCannotServeAreMarkedFailed) {
  RunWizard wizard;
  wizard.reader.folders.erase("Acme<<GWTAG>>Inbox<<GWTAG>>Sub");
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|3|2|1|1|Completed",
                                        "Inbox\\Sub|T:Inbox\\Sub|0|0|0|0|Failed", "Inbox|T:Inbox|2|2|0|0|Completed"}));
  EXPECT_EQ(wizard.LastMessage(), "Process completed with 1 folder and 1 item failed.");
}

// Why the reader failed a folder waits under the pointer on its status, which still reads
// "Failed"; the other rows' statuses hold nothing more than their text.
TEST(RunStatusPage, AFolderTheReaderFailsHasItsReasonOnItsStatus) {
  RunWizard wizard;
  const QString reason = "2 of the 3 items of this folder cannot be read. The message record is damaged.";
  wizard.reader.failures["Acme<<GWTAG>>Inbox<<GWTAG>>Sub"] = reason;
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|3|2|1|1|Completed",
                                        "Inbox\\Sub|T:Inbox\\Sub|1|1|0|0|Failed", "Inbox|T:Inbox|2|2|0|0|Completed"}));
  constexpr int kStatus = 6;
  QStringList tips;
  for (int row = 0; row < wizard.page->Grid()->topLevelItemCount(); ++row)
    tips << wizard.page->Grid()->topLevelItem(row)->toolTip(kStatus);
  EXPECT_EQ(tips, QStringList({"Completed", "Completed", reason, "Completed"}));
  EXPECT_EQ(wizard.LastMessage(), "Process completed with 1 folder and 1 item failed.");
}

// A reader that is not running, or ends during a folder, fails that folder and the run: no
// further folder is tried, each checked folder left has a row that says it was not exported, and
// the run does not end as a success.
TEST(RunStatusPage, AReaderThatIsGoneEndsTheRunFailed) {
  const QStringList notExported = {"Inbox\\Sub|Inbox\\Sub|0|0|0|0|Not exported", "Inbox|Inbox|0|0|0|0|Not exported",
                                   "Inbox|Inbox|0|0|0|0|Not exported"};
  struct Case {
    const char* name;
    bool reachable;
    QString goneIn;
    QStringList rows;
    QString reason;
    QString end;
  } cases[] = {
      {"not running", false, {}, QStringList({"Calendar\\Old|T:Calendar\\Old|0|0|0|0|Failed", "Inbox|Inbox|0|0|0|0|Not exported"}) + notExported,
       "no reader", "Process could not be completed. 1 folder failed; 4 folders not exported."},
      {"ends mid-folder", true, "Acme<<GWTAG>>Inbox",
       QStringList({"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|1|1|0|0|Failed"}) + notExported,
       "reader gone",
       "Process could not be completed. 1 folder failed; 2 items of failed folders not exported; 3 folders not exported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunWizard wizard;
    wizard.reader.reachable = c.reachable;
    wizard.reader.goneIn = c.goneIn;
    wizard.Run();
    EXPECT_EQ(wizard.Rows(), c.rows);
    EXPECT_EQ(wizard.reader.transfers().size(), c.rows.filter("|T:").size());
    EXPECT_EQ(wizard.page->mailboxes, QStringList({"Acme"}));
    EXPECT_EQ(wizard.dialogs.messageTexts(), QStringList({c.reason, c.end}));
    EXPECT_EQ(wizard.sheet->GetWizardButtons(), ui::kWizardFinish);
  }
}

// Under the pointer, a row's counters and status say why it did not complete (here what a stop
// left of it) and name its failed items; a row that completed holds only its status.
TEST(RunStatusPage, ARowsToolTipNamesItsFailedItemsAndWhatAStopLeft) {
  RunWizard wizard;
  wizard.dialogs.AnswerMessage(ui::IDYES);
  wizard.reader.folders["Acme<<GWTAG>>Inbox"] = {"a1", "a2", "a3", "a4"};
  wizard.page->duringItem = [](TestRunPage& page, const QString& id) {
    ST_GW_ITEM_INFO item;
    item.subject = "Subject of " + id;
    if (id == "a1") page.FailItem(item, "The item could not be read for the PST file: damaged");
    if (id == "a2") static_cast<CRunSheet*>(page.Sheet())->reject();
  };
  wizard.Run();
  EXPECT_EQ(wizard.Rows(),
            QStringList({"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|2|2|0|1|Stopped"}));
  const QTreeWidget& grid = *wizard.page->Grid();
  for (int column = 2; column <= 6; ++column) {
    EXPECT_EQ(grid.topLevelItem(1)->toolTip(column),
              "2 of its 4 items were not exported.\nThe item could not be read for the PST file: damaged (\"Subject of a1\")");
    EXPECT_EQ(grid.topLevelItem(0)->toolTip(column), column == 6 ? "Completed" : "");
  }
  EXPECT_EQ(wizard.LastMessage(),
            "Process stop by user. 1 folder stopped with 2 items not exported. Before the stop 1 item failed.");
}

// The mailbox fails with the folder: it counts, and the folder it leaves has a row that says so;
// the next mailbox still runs.
TEST(RunStatusPage, AFailedTopLevelItemEndsItsWalkAndAccountsForTheFoldersItLeaves) {
  RunWizard wizard;
  wizard.page->duringItem = [](TestRunPage& page, const QString& id) {
    if (id == "a1") page.FailCurrentTopLevelItem();
  };
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar\\Old|T:Calendar\\Old|2|2|0|0|Completed", "Inbox|T:Inbox|1|1|0|0|Failed",
                                        "Inbox\\Sub|Inbox\\Sub|0|0|0|0|Not exported", "Inbox|T:Inbox|2|2|0|0|Completed"}));
  EXPECT_EQ(wizard.page->prepared, QStringList({"Acme<<GWTAG>>Calendar<<GWTAG>>Old", "Acme<<GWTAG>>Inbox", "Beta<<GWTAG>>Inbox"}));
  EXPECT_EQ(wizard.LastMessage(), "Process completed with 1 mailbox and 1 folder failed; 1 folder not exported.");
}

TEST(RunStatusPage, AFolderContinuedInANewRowKeepsItsRemainingItems) {
  RunWizard wizard;
  wizard.page->duringItem = [](TestRunPage& page, const QString& id) {
    if (id == "o1") page.ContinueFolderInNewRow();
  };
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar\\Old|T:Calendar\\Old|1|1|0|0|Completed",
                                        "Calendar\\Old|T:Calendar\\Old|1|1|0|0|Completed", "Inbox|T:Inbox|3|2|1|1|Completed",
                                        "Inbox\\Sub|T:Inbox\\Sub|1|1|0|0|Completed", "Inbox|T:Inbox|2|2|0|0|Completed"}));
  EXPECT_TRUE(wizard.page->prepareOnUiThread);
}

// A chain of folders below Acme/Inbox/Sub whose deeper paths no request can carry: those are
// refused, named with their paths as the user sees them and the reason, without a target folder;
// the levels above go as usual.
TEST(RunStatusPage, FoldersWhosePathsNoRequestHoldsAreRefusedWithoutTargetsAndTheRestGoes) {
  constexpr int kLevels = 100;
  const QString level = QStringLiteral("abcdefghi");
  std::vector<QTreeWidgetItem*> chain;
  RunWizard wizard([&](RunWizard& w) {
    QTreeWidgetItem* parent = w.sub;
    for (int i = 0; i < kLevels; ++i) chain.push_back(parent = w.main.AddFolder(parent, level));
  });
  QString readerPath = QStringLiteral("Acme<<GWTAG>>Inbox<<GWTAG>>Sub");
  QString sourcePath = QStringLiteral("Inbox<<GWTAG>>Sub");
  QStringList fitting;
  QStringList refusedRows;
  QString path = "Acme/Inbox/Sub";
  for (int i = 0; i < kLevels; ++i) {
    path += '/' + level;
    wizard.Find(path)->setCheckState(0, Qt::Checked);
    readerPath += "<<GWTAG>>" + level;
    sourcePath += "<<GWTAG>>" + level;
    if (readerPath.size() <= 1023) {
      fitting << readerPath;
      wizard.reader.folders[readerPath] = {};
      continue;
    }
    const QString shown = ShownValue(ShownFolderPath(sourcePath));
    refusedRows << shown + "|" + shown + "|0|0|0|0|" + ReaderClient::FolderPathTooLongText(readerPath);
  }
  ASSERT_EQ(fitting.size(), 55);
  wizard.Run();
  for (const QString& refused : refusedRows) EXPECT_TRUE(wizard.Rows().contains(refused)) << refused.toStdString();
  EXPECT_EQ(wizard.page->prepared.mid(3, fitting.size()), fitting);
  EXPECT_EQ(wizard.page->prepared.size(), 4 + fitting.size());
  EXPECT_EQ(wizard.reader.transfers().size(), 4 + fitting.size());
  EXPECT_EQ(wizard.LastMessage(), "Process completed with 45 folders and 1 item failed.");
}

// Siblings whose names compare equal: the reader is asked for each by which of them it is, and
// each gets a target folder of its own, a later one of a name numbered as a file of a name taken is.
TEST(RunStatusPage, SiblingsOfOneNameAreAskedForApartAndGetTargetsOfTheirOwn) {
  RunWizard wizard([](RunWizard& w) {
    for (const char* name : {"Alpha", "ALPHA", " Alpha"}) w.main.AddFolder(w.sub, name);
  });
  const QString sub = QStringLiteral("Acme<<GWTAG>>Inbox<<GWTAG>>Sub<<GWTAG>>");
  const QStringList asked = {sub + " Alpha<<GWNTH>>3", sub + "Alpha", sub + "ALPHA<<GWNTH>>2"};
  for (const QString& path : asked) wizard.reader.folders[path] = {"i"};
  for (const char* name : {"Alpha", "ALPHA", " Alpha"}) wizard.Find(QStringLiteral("Acme/Inbox/Sub/") + name)->setCheckState(0, Qt::Checked);
  wizard.Run();
  EXPECT_EQ(wizard.page->prepared.mid(3, 3), asked);
  for (const char* row : {"Inbox\\Sub\\ Alpha|T:Inbox\\Sub\\ Alpha|1|1|0|0|Completed",
                          "Inbox\\Sub\\Alpha|T:Inbox\\Sub\\Alpha1|1|1|0|0|Completed",
                          "Inbox\\Sub\\ALPHA|T:Inbox\\Sub\\ALPHA2|1|1|0|0|Completed"})
    EXPECT_TRUE(wizard.Rows().contains(QLatin1String(row))) << row << "\n" << wizard.Rows().join('\n').toStdString();
}

TEST(RunStatusPage, ARunThatCannotBeginEndsWithoutRowsAndWithoutSuccess) {
  RunWizard wizard;
  wizard.page->beginResult = false;
  wizard.Run();
  EXPECT_TRUE(wizard.Rows().isEmpty());
  EXPECT_TRUE(wizard.reader.transfers().isEmpty());
  EXPECT_EQ(wizard.LastMessage(), "Process could not be completed.");
}

TEST(RunStatusPage, ASheetDestroyedMidRunStopsAndJoinsItsWorker) {
  RunWizard wizard;
  std::atomic<bool> handled{false};
  wizard.page->duringItem = [&](TestRunPage& page, const QString& id) {
    if (id != "a1") return;
    // As an open confirmation does: the worker holds before its next folder.
    page.SetRunState(RUN_STATE_PAUSED);
    handled = true;
  };
  wizard.sheet->SetActivePage(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled.load(); }, 10000));
  // The worker waits after Inbox while the sheet goes: it is asked to stop and joined.
  wizard.sheet.reset();
  // Calendar/Old, then Inbox, where the walk ended.
  EXPECT_EQ(wizard.reader.transfers().size(), 2);
}

}  // namespace

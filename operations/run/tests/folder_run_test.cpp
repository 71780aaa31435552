// The walk of a run without a page: a scripted reader, a run kind that records its steps and a
// view that records what it is told, over a source tree built by hand; and the run's log.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>

#include "operations/run/folder_run.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

constexpr int kSeenColumn = 2;
constexpr int kProcessedColumn = 3;

// Refuses the folder "Refused", cannot open the mailbox "Closed", ends the mailbox at the first
// item of "Broken", stops the run at the item "stop" and while it prepares stopInPrepare. Items
// named "filtered..." are filtered out, "failed..." are processed and fail with a reason that
// names them, "cut..." stop the run and are left, as a fetch a stop cuts short is; "skip" skips
// the folder as a confirmed Skip Process does.
class RecordingKind : public FolderRunKind {
 public:
  FolderRun* run = nullptr;
  QString stopInPrepare;
  // When set, the run cannot begin: the kind shows this and says so.
  QString beginFailure;
  std::mutex mutex;
  QStringList steps;  // both threads
  std::atomic<bool> itemOffUiThread{false};
  std::atomic<bool> prepareOnUiThread{false};
  QThread* uiThread = QThread::currentThread();

  bool BeginRun() override {
    Note("begin");
    if (beginFailure.isEmpty()) return true;
    run->ShowRunMessage(beginFailure);
    return false;
  }
  TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) override {
    Note("open " + mailbox.text);
    return mailbox.text == "Closed" ? TopLevelOpening::Failed : TopLevelOpening::Opened;
  }
  void CloseTopLevelItem(const RunFolderNode& mailbox) override { Note("close " + mailbox.text); }
  void LeaveTopLevelItem(const RunFolderNode& mailbox) override { Note("leave " + mailbox.text); }
  void EndRun() override { Note("end"); }
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override {
    if (QThread::currentThread() == uiThread) prepareOnUiThread = true;
    Note("prepare " + folder.text);
    if (folder.text == "Refused") run->RefuseFolder("No folder");
    if (folder.text == stopInPrepare) run->Stop();
    return {folder.text, "T:" + folder.text};
  }
  RunFolderRow NotExportedFolderRow(const RunFolderNode& folder) override { return {folder.text, "T:" + folder.text}; }
  void HandleItem(const ST_GW_ITEM_INFO& item) override {
    if (QThread::currentThread() != uiThread) itemOffUiThread = true;
    if (item.itemId.startsWith("cut")) {
      run->Stop();
      run->LeaveAnnouncedItem();
      return;
    }
    run->SendRunCounter(RUN_ITEM_SEEN);
    if (item.itemId.startsWith("filtered")) {
      run->SendRunCounter(RUN_ITEM_FILTERED);
      return;
    }
    run->SendRunCounter(RUN_ITEM_PROCESSED);
    if (item.itemId.startsWith("failed")) run->FailItem(item, "Cannot take " + item.itemId);
    if (item.itemId.startsWith("broken")) run->FailCurrentFolder(true);
    if (item.itemId == "stop") run->Stop();
    if (item.itemId == "question") LogQuestionInOpenRuns("Wait for Wellhead?", "Yes");
    if (item.itemId == "signal") {
      // Tidemark ended by a signal while it took this item, whose fetch then fails as the reader goes.
      EndOpenRuns(EndedBySignalCause(SIGTERM));
      run->FailItem(item, "The item could not be read");
    }
    if (item.itemId == "skip") {
      run->AskSkip();
      run->AnswerSkip(true);
    }
  }
  void FinishFolderItems() override { Note("finish"); }
  void OnUpdateCounter(quintptr code, qintptr) override { run->ApplyCounterRule(code); }
  void Pump() override {}

 private:
  void Note(const QString& step) {
    std::lock_guard lock(mutex);
    steps << step;
  }
};

// User-interface thread only: rows as "source|target|seen|processed|status", a status followed by
// ": " and the detail, when there was one; and the lines naming each row's failed items.
class RecordingView : public FolderRunView {
 public:
  QStringList rows;
  QStringList failedItems;
  QStringList messages;
  QString completion;
  // Runs once a row for a folder shows, as the user may act on it then.
  std::function<void(const RunFolderRow&)> onRowAdded;

  void RowAdded(const RunFolderRow& row, const QString& refusal) override {
    rows << row.sourceFolder + '|' + row.targetFolder + "|0|0|" + (refusal.isEmpty() ? "Running" : refusal);
    failedItems << QString();
    current_ = refusal.isEmpty() ? rows.size() - 1 : -1;
    if (onRowAdded) onRowAdded(row);
  }
  void RowClosed(RunState::FolderEnd end, const QString& detail, const QString& failed) override {
    const char* texts[] = {"Completed", "Skipped", "Failed", "Stopped"};
    if (current_ < 0) return;
    rows[current_] = rows[current_].section('|', 0, 3) + '|' + texts[static_cast<int>(end)];
    if (!detail.isEmpty()) rows[current_] += ": " + detail;
    failedItems[current_] = failed;
  }
  void CellCounted(int column) override {
    QStringList cells = rows[current_].split('|');
    cells[column] = QString::number(cells[column].toInt() + 1);
    rows[current_] = cells.join('|');
  }
  void ProgressChanged() override {}
  void SkipAllowed(bool) override {}
  void ShowMessageBox(const QString& text) override { messages << text; }
  void RunCompleted(const QString& text) override { completion = text; }

 private:
  int current_ = -1;
};

RunFolderNode Node(const QString& text, const QString& path, bool checked, std::vector<RunFolderNode> children = {}) {
  RunFolderNode node;
  node.text = text;
  node.checked = checked;
  node.kind = folder_display::kFolder;
  node.folderPath = path;
  node.children = std::move(children);
  for (const RunFolderNode& child : node.children) node.hasCheckedItem |= child.checked || child.hasCheckedItem;
  return node;
}

RunFolderNode Mailbox(const QString& name, std::vector<RunFolderNode> folders) {
  RunFolderNode mailbox = Node(name, name, false, std::move(folders));
  mailbox.kind = folder_display::kAccountRoot;
  return mailbox;
}

// Acme: Inbox with Sub, Refused, Broken, After; Closed: Inbox; Beta: Inbox and Old (unchecked).
RunFolderNode SourceTree() {
  RunFolderNode root;
  root.children = {
      Mailbox("Acme", {Node("Inbox", "Acme/Inbox", true, {Node("Sub", "Acme/Inbox/Sub", true)}),
                       Node("Refused", "Acme/Refused", true), Node("Broken", "Acme/Broken", true),
                       Node("After", "Acme/After", true)}),
      Mailbox("Closed", {Node("Inbox", "Closed/Inbox", true)}),
      Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", false)}),
  };
  return root;
}

struct WalkFixture {
  ScriptedRunReader reader;
  RecordingKind kind;
  RecordingView view;
  FolderRun run{kind, view};

  WalkFixture() {
    kind.run = &run;
    run.SetReader(&reader);
    run.SetCounterRules({{RUN_ITEM_SEEN, kSeenColumn, true, false}, {RUN_ITEM_PROCESSED, kProcessedColumn, false, true}});
    reader.folders = {{"Acme/Inbox", {"a1", "a2"}},
                      {"Acme/Inbox/Sub", {"s1"}},
                      {"Acme/Broken", {"broken1", "broken2"}},
                      {"Acme/After", {"after1"}},
                      {"Beta/Inbox", {"b1"}}};
  }
  void Walk(RunFolderNode tree = SourceTree()) {
    run.Start(std::move(tree), "Test Run");
    EXPECT_TRUE(QTest::qWaitFor([this] { return run.IsCompleted(); }, 10000));
  }
};

// Rows per folder in walk order, a refused folder with its reason and counted failed, a mailbox
// that cannot be opened and one that ends at a failed folder: both count failed and each folder
// they leave has a row that says so, with nothing prepared for it. And the steps of the kind on
// their threads.
TEST(FolderRun, WalksTheCheckedFoldersOfEachMailboxAndCountsWhatFailed) {
  WalkFixture fixture;
  fixture.Walk();
  EXPECT_EQ(fixture.view.rows, QStringList({"Inbox|T:Inbox|2|2|Completed", "Sub|T:Sub|1|1|Completed",
                                            "Refused|T:Refused|0|0|No folder", "Broken|T:Broken|1|1|Failed",
                                            "After|T:After|0|0|Not exported", "Inbox|T:Inbox|0|0|Not exported",
                                            "Inbox|T:Inbox|1|1|Completed"}));
  EXPECT_EQ(fixture.kind.steps,
            QStringList({"begin", "open Acme", "prepare Inbox", "finish", "prepare Sub", "finish", "prepare Refused",
                         "prepare Broken", "finish", "close Acme", "open Closed", "open Beta", "prepare Inbox", "finish",
                         "close Beta", "end"}));
  EXPECT_EQ(fixture.reader.transfers(), QStringList({"Acme/Inbox", "Acme/Inbox/Sub", "Acme/Broken", "Beta/Inbox"}));
  EXPECT_EQ(fixture.run.ItemsSeen(), 5);
  EXPECT_EQ(fixture.run.ItemsProcessedOrFiltered(), 5);
  const RunFailures failures = fixture.run.Failures();
  EXPECT_EQ(failures.mailboxes, 2);
  EXPECT_EQ(failures.folders, 2);
  EXPECT_EQ(failures.items, 0);
  EXPECT_EQ(failures.foldersNotExported, 2);
  EXPECT_EQ(fixture.view.completion, "Process completed with 2 mailboxes and 2 folders failed; 2 folders not exported.");
  EXPECT_TRUE(fixture.view.messages.isEmpty());
  EXPECT_FALSE(fixture.kind.itemOffUiThread);
  EXPECT_FALSE(fixture.kind.prepareOnUiThread);
}

// A stop ends the current folder at once; no further folder starts, the open mailbox still closes
// and the run ends, stopped.
TEST(FolderRun, AStopEndsTheCurrentFolderAndTheWalk) {
  WalkFixture fixture;
  fixture.reader.folders["Acme/Inbox"] = {"a1", "stop", "a3"};
  fixture.Walk();
  EXPECT_EQ(fixture.view.rows, QStringList({"Inbox|T:Inbox|2|2|Stopped: 1 of its 3 items was not exported."}));
  EXPECT_EQ(fixture.kind.steps, QStringList({"begin", "open Acme", "prepare Inbox", "finish", "close Acme", "end"}));
  EXPECT_EQ(fixture.run.GetRunState(), RUN_STATE_RUN);
  EXPECT_EQ(fixture.view.completion, "Process stop by user. 1 folder stopped with 1 item not exported.");
}

// The folder a stop cuts short says so, with how many of its items it left: those the reader never
// announced and those left when the stop cut their fetch short, which fail nothing. A stop at the
// folder's last item, or before the next folder's transfer, cuts nothing more than it says.
TEST(FolderRun, AFolderAStopCutsShortSaysHowManyOfItsItemsItLeft) {
  const struct {
    const char* name;
    QStringList inbox;
    QString stopInPrepare;
    QStringList rows;
    const char* completion;
  } cases[] = {
      {"mid-folder", {"a1", "stop", "a3", "a4"}, {}, {"Inbox|T:Inbox|2|2|Stopped: 2 of its 4 items were not exported."},
       "Process stop by user. 1 folder stopped with 2 items not exported."},
      {"at its last item", {"a1", "stop"}, {}, {"Inbox|T:Inbox|2|2|Completed"}, "Process stop by user."},
      {"a fetch cut short", {"a1", "cut2", "a3"}, {}, {"Inbox|T:Inbox|1|1|Stopped: 2 of its 3 items were not exported."},
       "Process stop by user. 1 folder stopped with 2 items not exported."},
      {"a failed item before it", {"failed1", "a2", "stop", "a4"}, {},
       {"Inbox|T:Inbox|3|3|Stopped: 1 of its 4 items was not exported."},
       "Process stop by user. 1 folder stopped with 1 item not exported. Before the stop 1 item failed."},
      {"while the folder is prepared", {"a1"}, "Inbox", {"Inbox|T:Inbox|0|0|Stopped: None of its items were exported."},
       "Process stop by user. 1 folder stopped with none of its items exported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture fixture;
    fixture.reader.folders = {{"Beta/Inbox", c.inbox}, {"Beta/Old", {"o1"}}};
    fixture.kind.stopInPrepare = c.stopInPrepare;
    RunFolderNode root;
    root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", true)})};
    fixture.Walk(std::move(root));
    EXPECT_EQ(fixture.view.rows, c.rows);
    EXPECT_EQ(fixture.view.completion, c.completion);
    EXPECT_EQ(fixture.run.Failures().items, c.inbox.filter("failed").size());
  }
}

// A skipped folder says, as a stopped one does, how many of its items it left, on its row, in the
// log and in the end text; the walk goes on. A skip at the folder's last item left nothing.
TEST(FolderRun, AFolderASkipCutsShortSaysHowManyOfItsItemsItLeft) {
  const struct {
    const char* name;
    QStringList inbox;
    QString inboxRow;
    const char* completion;
  } cases[] = {
      {"mid-folder", {"a1", "skip", "a3", "a4"}, "Inbox|T:Inbox|2|2|Skipped: 2 of its 4 items were not exported.",
       "Process completed with 1 folder skipped with 2 items not exported."},
      {"at its last item", {"a1", "skip"}, "Inbox|T:Inbox|2|2|Completed", "Process completed successfully."},
      {"after a failed item", {"failed1", "skip", "a3"}, "Inbox|T:Inbox|2|2|Skipped: 1 of its 3 items was not exported.",
       "Process completed with 1 item failed; 1 folder skipped with 1 item not exported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture fixture;
    fixture.reader.folders = {{"Beta/Inbox", c.inbox}, {"Beta/Old", {"o1"}}};
    RunFolderNode root;
    root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", true)})};
    fixture.Walk(std::move(root));
    EXPECT_EQ(fixture.view.rows, QStringList({c.inboxRow, "Old|T:Old|1|1|Completed"}));
    EXPECT_EQ(fixture.view.completion, c.completion);
    QFile log(fixture.run.LogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    const qsizetype detail = c.inboxRow.indexOf(": ");
    if (detail > 0)
      EXPECT_TRUE(logged.contains("Folder \"Beta/Inbox\" skipped" + c.inboxRow.mid(detail))) << logged.toStdString();
    else
      EXPECT_FALSE(logged.contains("skipped")) << logged.toStdString();
  }
}

// A stop or a skip while the reader looks a folder up, or a skip confirmed while the folder's row
// reads running before its transfer began: the skip waits for the folder's count, so its row and
// the end text say what it left and an empty folder completes; a stop there leaves the folder
// whole, and the end text says so as its row does.
TEST(FolderRun, AStopOrSkipBeforeTheCountAccountsForTheFolder) {
  enum class When { LookUp, RowShown };
  const struct {
    const char* name;
    QStringList inbox;
    When when;
    bool skip;
    QStringList rows;
    const char* completion;
  } cases[] = {
      {"skip in the look-up", {"a1", "a2", "a3"}, When::LookUp, true,
       {"Inbox|T:Inbox|0|0|Skipped: 3 of its 3 items were not exported.", "Old|T:Old|1|1|Completed"},
       "Process completed with 1 folder skipped with 3 items not exported."},
      {"skip in the look-up of an empty folder", {}, When::LookUp, true,
       {"Inbox|T:Inbox|0|0|Completed", "Old|T:Old|1|1|Completed"}, "Process completed successfully."},
      {"stop in the look-up", {"a1", "a2"}, When::LookUp, false,
       {"Inbox|T:Inbox|0|0|Stopped: None of its items were exported."},
       "Process stop by user. 1 folder stopped with none of its items exported."},
      {"skip while the row reads running", {"a1", "a2"}, When::RowShown, true,
       {"Inbox|T:Inbox|0|0|Skipped: 2 of its 2 items were not exported.", "Old|T:Old|1|1|Completed"},
       "Process completed with 1 folder skipped with 2 items not exported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture fixture;
    fixture.reader.folders = {{"Beta/Inbox", c.inbox}, {"Beta/Old", {"o1"}}};
    FolderRun& run = fixture.run;
    const auto interrupt = [&run, skip = c.skip] {
      if (!skip) {
        run.Stop();
        return;
      }
      run.AskSkip();
      run.AnswerSkip(true);
    };
    if (c.when == When::LookUp)
      fixture.reader.duringLookUp["Beta/Inbox"] = [&run, interrupt] { run.RunOnUiThread(interrupt); };
    else
      fixture.view.onRowAdded = [interrupt](const RunFolderRow& row) {
        if (row.sourceFolder == "Inbox") interrupt();
      };
    RunFolderNode root;
    root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", true)})};
    fixture.Walk(std::move(root));
    EXPECT_EQ(fixture.view.rows, c.rows);
    EXPECT_EQ(fixture.view.completion, c.completion);
  }
}

// A stop is no failure: what failed before it is still told, and the folders after it get no row.
TEST(FolderRun, AStopAfterAMailboxFailedSaysWhatFailedBeforeIt) {
  WalkFixture fixture;
  fixture.reader.folders["Beta/Inbox"] = {"b1", "stop", "b3"};
  fixture.Walk();
  EXPECT_EQ(fixture.view.rows.last(), "Inbox|T:Inbox|2|2|Stopped: 1 of its 3 items was not exported.");
  EXPECT_EQ(fixture.view.completion,
            "Process stop by user. 1 folder stopped with 1 item not exported. Before the stop 2 mailboxes and 2 folders "
            "failed; 2 folders not exported.");
}

// A folder whose items were tried and every one failed (a full disk) did not complete; one whose
// items were all filtered out, or that had none, did.
TEST(FolderRun, AFolderWhoseEveryTriedItemFailedEndsFailed) {
  const struct {
    QStringList items;
    const char* status;
    const char* completion;
  } cases[] = {
      {{"failed1", "failed2"}, "Failed", "Process completed with 1 folder and 2 items failed."},
      {{"filtered1", "failed2"}, "Failed", "Process completed with 1 folder and 1 item failed."},
      {{"a1", "failed2"}, "Completed", "Process completed with 1 item failed."},
      {{"filtered1"}, "Completed", "Process completed successfully."},
      {{}, "Completed", "Process completed successfully."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.join(',').toStdString());
    WalkFixture fixture;
    fixture.reader.folders = {{"Beta/Inbox", c.items}};
    RunFolderNode root;
    root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true)})};
    fixture.Walk(std::move(root));
    ASSERT_EQ(fixture.view.rows.size(), 1);
    EXPECT_EQ(fixture.view.rows[0].section('|', -1), c.status);
    EXPECT_EQ(fixture.view.completion, c.completion);
  }
}

// A folder the reader cannot serve, or not whole, fails with the reader's text on its own row
// only; the next folder's row does not inherit it.
TEST(FolderRun, AFolderTheReaderCannotServeFailsWithTheReadersText) {
  const struct {
    const char* name;
    QStringList inbox;
    QString failure;
    QString goneIn;
    QStringList rows;
    QStringList messages;
    const char* completion;
  } cases[] = {
      {"not read whole", {"b1"}, "1 of the 2 items of this folder cannot be read.", {},
       {"Inbox|T:Inbox|1|1|Failed: 1 of the 2 items of this folder cannot be read.", "Old|T:Old|1|1|Completed"},
       {}, "Process completed with 1 folder failed."},
      {"reader gone", {"b1"}, {}, "Beta/Inbox", {"Inbox|T:Inbox|1|1|Failed: reader gone", "Old|T:Old|0|0|Not exported"},
       {"reader gone"}, "Process could not be completed. 1 folder failed; 1 folder not exported."},
      {"reader gone part-way", {"b1", "b2", "b3"}, {}, "Beta/Inbox",
       {"Inbox|T:Inbox|1|1|Failed: reader gone 2 of its 3 items were not exported.", "Old|T:Old|0|0|Not exported"},
       {"reader gone"},
       "Process could not be completed. 1 folder failed; 2 items of failed folders not exported; 1 folder not exported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture fixture;
    fixture.reader.folders = {{"Beta/Inbox", c.inbox}, {"Beta/Old", {"o1"}}};
    if (!c.failure.isEmpty()) fixture.reader.failures["Beta/Inbox"] = c.failure;
    fixture.reader.goneIn = c.goneIn;
    RunFolderNode root;
    root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", true)})};
    fixture.Walk(std::move(root));
    EXPECT_EQ(fixture.view.rows, c.rows);
    EXPECT_EQ(fixture.view.messages, c.messages);
    EXPECT_EQ(fixture.view.completion, c.completion);
  }
}

// Once the reader is gone, no mailbox is opened any more: every checked folder the walk leaves,
// in the mailbox it was in and in those after it, gets a row that says it was not exported, and
// the end counts them.
TEST(FolderRun, AReaderGoneMidRunAccountsForEveryFolderItLeaves) {
  WalkFixture fixture;
  fixture.reader.goneIn = "Acme/Inbox";
  fixture.Walk();
  EXPECT_EQ(fixture.view.rows,
            QStringList({"Inbox|T:Inbox|1|1|Failed: reader gone 1 of its 2 items was not exported.",
                         "Sub|T:Sub|0|0|Not exported",
                         "Refused|T:Refused|0|0|Not exported", "Broken|T:Broken|0|0|Not exported",
                         "After|T:After|0|0|Not exported", "Inbox|T:Inbox|0|0|Not exported",
                         "Inbox|T:Inbox|0|0|Not exported"}));
  EXPECT_EQ(fixture.kind.steps, QStringList({"begin", "open Acme", "prepare Inbox", "finish", "close Acme",
                                             "leave Closed", "leave Beta", "end"}));
  EXPECT_EQ(fixture.reader.transfers(), QStringList({"Acme/Inbox"}));
  EXPECT_EQ(fixture.view.messages, QStringList({"reader gone"}));
  EXPECT_EQ(fixture.view.completion,
            "Process could not be completed. 1 folder failed; 1 item of a failed folder not exported; 6 folders not "
            "exported.");
}

// Each failed item is named on its own folder's row, reason and subject, as many as the tooltip
// shows and then how many more; the log holds every one with its folder, the folders that did not
// complete and the end.
TEST(FolderRun, FailedItemsAreNamedOnTheirRowAndAllOfThemInTheLog) {
  WalkFixture fixture;
  QStringList inbox;
  for (int i = 1; i <= RowFailedItems::kNamedItems + 2; ++i) inbox << QStringLiteral("failed%1").arg(i);
  inbox << "a99";
  fixture.reader.folders = {{"Beta/Inbox", inbox}, {"Beta/Old", {"failedOld", "stop", "o3"}}};
  fixture.reader.describe = [](const QString& id) {
    ST_GW_ITEM_INFO info;
    info.subject = "Re: " + id + (id == "failed1" ? "\nsecond line" : "");
    return info;
  };
  RunFolderNode root;
  root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", true)})};
  fixture.Walk(std::move(root));

  QStringList named = fixture.view.failedItems[0].split('\n');
  ASSERT_EQ(named.size(), RowFailedItems::kNamedItems + 1);
  EXPECT_EQ(named.first(), "Cannot take failed1 (\"Re: failed1 second line\")");
  EXPECT_EQ(named[RowFailedItems::kNamedItems - 1], "Cannot take failed10 (\"Re: failed10\")");
  EXPECT_EQ(named.last(), "and 2 more");
  EXPECT_EQ(fixture.view.failedItems[1], "Cannot take failedOld (\"Re: failedOld\")");

  QFile log(fixture.run.LogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << fixture.run.LogPath().toStdString();
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "Test Run");
  EXPECT_TRUE(lines[1].startsWith("Started ")) << lines[1].toStdString();
  QStringList expected;
  for (int i = 1; i <= RowFailedItems::kNamedItems + 2; ++i)
    expected << QStringLiteral("Item failed in \"Beta/Inbox\", subject \"Re: failed%1%2\": Cannot take failed%1")
                    .arg(i)
                    .arg(i == 1 ? " second line" : "");
  expected << "Item failed in \"Beta/Old\", subject \"Re: failedOld\": Cannot take failedOld"
           << "Folder \"Beta/Old\" stopped: 1 of its 3 items was not exported.";
  EXPECT_EQ(lines.mid(2, expected.size()), expected);
  ASSERT_EQ(lines.size(), expected.size() + 3);
  EXPECT_TRUE(lines.last().startsWith("Ended ")) << lines.last().toStdString();
  EXPECT_TRUE(lines.last().endsWith(": " + fixture.view.completion)) << lines.last().toStdString();
  EXPECT_EQ(fixture.view.completion,
            "Process stop by user. 1 folder stopped with 1 item not exported. Before the stop 13 items failed.");
}

QStringList LogLines(const QString& path) {
  QFile log(path);
  if (!log.open(QIODevice::ReadOnly)) return {"<no log at " + path + ">"};
  return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A run that a signal ends logs the signal, the folder it cut short with what it left, and its end
// with the items done; not the reader's going that follows, nor the item in flight.
TEST(FolderRun, ARunEndedByASignalLogsTheSignalWhatItDidAndItsEnd) {
  WalkFixture fixture;
  fixture.reader.folders = {{"Beta/Inbox", {"signal", "b2", "b3"}}, {"Beta/Old", {"o1"}}};
  fixture.reader.goneIn = "Beta/Inbox";
  RunFolderNode root;
  root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", true)})};
  fixture.run.Start(std::move(root), "Test Run");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.reader.transfersEnded() == 1; }, 10000));
  fixture.run.StopWorker();
  const QStringList lines = LogLines(fixture.run.LogPath());
  ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.mid(2, 2), QStringList({"Message: Tidemark was ended by SIGTERM.",
                                          "Folder \"Beta/Inbox\" stopped: 2 of its 3 items were not exported."}));
  EXPECT_TRUE(lines[4].startsWith("Ended ")) << lines[4].toStdString();
  EXPECT_TRUE(lines[4].endsWith(
      ": Tidemark was ended by SIGTERM. 1 item processed; 1 folder stopped with 2 items not exported."))
      << lines[4].toStdString();
  EXPECT_EQ(fixture.reader.transfers(), QStringList({"Beta/Inbox"}));
}

// A question put during the run by others (whether to wait for a silent Wellhead) is in the log
// with its answer, where it came; a run that has ended logs no more.
TEST(FolderRun, TheLogHoldsAQuestionAnsweredDuringTheRun) {
  WalkFixture fixture;
  fixture.reader.folders = {{"Beta/Inbox", {"b1", "question", "b3"}}};
  RunFolderNode root;
  root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true)})};
  fixture.Walk(std::move(root));
  LogQuestionInOpenRuns("Wait for Wellhead?", "No");
  const QStringList lines = LogLines(fixture.run.LogPath());
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[2], "Question: Wait for Wellhead? Answer: Yes");
  EXPECT_TRUE(lines[3].endsWith(": Process completed successfully.")) << lines[3].toStdString();
}

// Rows of a run over several mailboxes may name a folder as its mailbox's group shows it; the log
// names each folder with its mailbox, in every kind of line, so that two of one name stay apart.
TEST(FolderRun, TheLogNamesEachFolderWithItsMailbox) {
  WalkFixture fixture;
  fixture.reader.folders = {{"alice<<GWTAG>>Inbox", {"failed1"}}, {"alice<<GWTAG>>Calendar", {}},
                            {"bob<<GWTAG>>Calendar", {}}};
  fixture.reader.goneIn = "alice<<GWTAG>>Inbox";
  RunFolderNode root;
  root.children = {Mailbox("alice", {Node("Inbox", "alice<<GWTAG>>Inbox", true),
                                     Node("Calendar", "alice<<GWTAG>>Calendar", true)}),
                   Mailbox("bob", {Node("Calendar", "bob<<GWTAG>>Calendar", true)})};
  fixture.Walk(std::move(root));
  EXPECT_EQ(fixture.view.rows, QStringList({"Inbox|T:Inbox|1|1|Failed: reader gone", "Calendar|T:Calendar|0|0|Not exported",
                                            "Calendar|T:Calendar|0|0|Not exported"}));
  const QStringList lines = LogLines(fixture.run.LogPath());
  ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.mid(2, 5), QStringList({"Item failed in \"alice\\Inbox\", subject \"\": Cannot take failed1",
                                          "Message: reader gone", "Folder \"alice\\Inbox\" failed: reader gone",
                                          "Folder \"alice\\Calendar\" not exported",
                                          "Folder \"bob\\Calendar\" not exported"}));
}

// Folders the login left out of the tree (an empty or unreadable name) hold items that reach no
// output: a run over the folder or mailbox they were left out of counts each as failed and its
// log names each with why.
TEST(FolderRun, FoldersTheLoginLeftOutFailInTheEndTextAndTheLog) {
  WalkFixture fixture;
  // Only those below what the run takes in are its own.
  fixture.reader.leftOut = {{"Beta", "sub-folder 3"},
                            {"Beta\\Inbox", "its sub-folders (damaged)"},
                            {"Beta\\Old", "sub-folder 1"},
                            {"Gamma", "sub-folder 2"}};
  RunFolderNode root;
  root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true), Node("Old", "Beta/Old", false)}),
                   Mailbox("Gamma", {Node("Inbox", "Gamma/Inbox", false)})};
  fixture.Walk(std::move(root));
  EXPECT_EQ(fixture.view.rows, QStringList({"Inbox|T:Inbox|1|1|Completed"}));
  EXPECT_EQ(fixture.run.Failures().folders, 2);
  EXPECT_EQ(fixture.view.completion, "Process completed with 2 folders failed.");
  const QStringList lines = LogLines(fixture.run.LogPath());
  ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.mid(2, 2), QStringList({"Folder \"Beta\" left out at login: sub-folder 3",
                                          "Folder \"Beta\\Inbox\" left out at login: its sub-folders (damaged)"}));
  EXPECT_TRUE(lines.last().endsWith(": Process completed with 2 folders failed.")) << lines.last().toStdString();
}

// A run that cannot begin (a PST file refused as damaged) shows why in a box; the log holds that
// text as well as the end.
TEST(FolderRun, TheLogHoldsTheMessageOfARunThatCouldNotBegin) {
  WalkFixture fixture;
  fixture.kind.beginFailure = "The file \"/x/Archive.pst\" is truncated.";
  fixture.Walk();
  EXPECT_EQ(fixture.view.messages, QStringList({fixture.kind.beginFailure}));
  EXPECT_EQ(fixture.view.completion, "Process could not be completed.");
  const QStringList lines = LogLines(fixture.run.LogPath());
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[2], "Message: The file \"/x/Archive.pst\" is truncated.");
  EXPECT_TRUE(lines[3].endsWith(": Process could not be completed.")) << lines[3].toStdString();
}

// A run whose log cannot be written goes on, and its end says there is no log and why.
TEST(FolderRun, TheEndSaysWhenNoLogWasWritten) {
  QTemporaryDir state;
  const QByteArray saved = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
  ASSERT_TRUE(QDir().mkpath(state.path() + "/Tidemark"));
  ASSERT_TRUE(QFile(state.path() + "/Tidemark/logs").open(QIODevice::WriteOnly));
  WalkFixture fixture;
  RunFolderNode root;
  root.children = {Mailbox("Beta", {Node("Inbox", "Beta/Inbox", true)})};
  fixture.Walk(std::move(root));
  qputenv("XDG_STATE_HOME", saved);
  EXPECT_EQ(fixture.run.LogPath(), QString());
  EXPECT_EQ(fixture.view.completion, "Process completed successfully.\nNo log was written: \"" + state.path() +
                                         "/Tidemark/logs\" is not a folder.");
}

}  // namespace

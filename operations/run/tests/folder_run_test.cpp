// The walk of a run without a page: a scripted reader, a run kind that records its steps and a
// view that records what it is told, over a source tree built by hand.
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

#include "operations/run/folder_run.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

constexpr int kSeenColumn = 2;
constexpr int kProcessedColumn = 3;

// Refuses the folder "Refused", cannot open the mailbox "Closed", ends the mailbox at the first
// item of "Broken" and stops the run at the item "stop". Items named "filtered..." are filtered
// out, "failed..." are processed and fail.
class RecordingKind : public FolderRunKind {
 public:
  FolderRun* run = nullptr;
  std::mutex mutex;
  QStringList steps;  // both threads
  std::atomic<bool> itemOffUiThread{false};
  std::atomic<bool> prepareOnUiThread{false};
  QThread* uiThread = QThread::currentThread();

  bool BeginRun() override {
    Note("begin");
    return true;
  }
  TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) override {
    Note("open " + mailbox.text);
    return mailbox.text == "Closed" ? TopLevelOpening::Failed : TopLevelOpening::Opened;
  }
  void CloseTopLevelItem(const RunFolderNode& mailbox) override { Note("close " + mailbox.text); }
  void EndRun() override { Note("end"); }
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override {
    if (QThread::currentThread() == uiThread) prepareOnUiThread = true;
    Note("prepare " + folder.text);
    if (folder.text == "Refused") run->RefuseFolder("No folder");
    return {folder.text, "T:" + folder.text};
  }
  RunFolderRow NotExportedFolderRow(const RunFolderNode& folder) override { return {folder.text, "T:" + folder.text}; }
  void HandleItem(const ST_GW_ITEM_INFO& item) override {
    if (QThread::currentThread() != uiThread) itemOffUiThread = true;
    run->SendRunCounter(RUN_ITEM_SEEN);
    if (item.itemId.startsWith("filtered")) {
      run->SendRunCounter(RUN_ITEM_FILTERED);
      return;
    }
    run->SendRunCounter(RUN_ITEM_PROCESSED);
    if (item.itemId.startsWith("failed")) run->SendRunCounter(RUN_ITEM_FAILED);
    if (item.itemId.startsWith("broken")) run->FailCurrentFolder(true);
    if (item.itemId == "stop") run->Stop();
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

// User-interface thread only: rows as "source|target|seen|processed|status", a failed row's status
// followed by ": " and why, when it was told.
class RecordingView : public FolderRunView {
 public:
  QStringList rows;
  QStringList messages;
  QString completion;

  void RowAdded(const RunFolderRow& row, const QString& refusal) override {
    rows << row.sourceFolder + '|' + row.targetFolder + "|0|0|" + (refusal.isEmpty() ? "Running" : refusal);
    current_ = refusal.isEmpty() ? rows.size() - 1 : -1;
  }
  void RowClosed(RunState::FolderEnd end, const QString& failure) override {
    const char* texts[] = {"Completed", "Skipped", "Failed"};
    if (current_ < 0) return;
    rows[current_] = rows[current_].section('|', 0, 3) + '|' + texts[static_cast<int>(end)];
    if (!failure.isEmpty()) rows[current_] += ": " + failure;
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
    run.Start(std::move(tree));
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
  EXPECT_EQ(fixture.view.rows, QStringList({"Inbox|T:Inbox|2|2|Completed"}));
  EXPECT_EQ(fixture.kind.steps, QStringList({"begin", "open Acme", "prepare Inbox", "finish", "close Acme", "end"}));
  EXPECT_EQ(fixture.run.GetRunState(), RUN_STATE_RUN);
  EXPECT_EQ(fixture.view.completion, "Process stop by user.");
}

// A stop is no failure: what failed before it is still told, and the folders after it get no row.
TEST(FolderRun, AStopAfterAMailboxFailedSaysWhatFailedBeforeIt) {
  WalkFixture fixture;
  fixture.reader.folders["Beta/Inbox"] = {"b1", "stop", "b3"};
  fixture.Walk();
  EXPECT_EQ(fixture.view.rows.last(), "Inbox|T:Inbox|2|2|Completed");
  EXPECT_EQ(fixture.view.completion,
            "Process stop by user. Before the stop 2 mailboxes and 2 folders failed; 2 folders not exported.");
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
    QString failure;
    QString goneIn;
    QStringList rows;
    QStringList messages;
    const char* completion;
  } cases[] = {
      {"not read whole", "1 of the 2 items of this folder cannot be read.", {},
       {"Inbox|T:Inbox|1|1|Failed: 1 of the 2 items of this folder cannot be read.", "Old|T:Old|1|1|Completed"},
       {}, "Process completed with 1 folder failed."},
      {"reader gone", {}, "Beta/Inbox", {"Inbox|T:Inbox|1|1|Failed: reader gone"}, {"reader gone"},
       "Process could not be completed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture fixture;
    fixture.reader.folders = {{"Beta/Inbox", {"b1"}}, {"Beta/Old", {"o1"}}};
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

}  // namespace

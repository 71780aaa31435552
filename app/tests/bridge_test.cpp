// The bridge and the folder tree against a scripted Wellhead over the real window layer: the
// login's tree, listings, fetches, a Wellhead that dies, a missing Wellhead and the close question.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <atomic>
#include <dlfcn.h>
#include <functional>
#include <random>
#include <thread>
#include <gtest/gtest.h>

#include "app/application/tidemark_app.h"
#include "app/binding/mail_dll_loader.h"
#include "app/bridge/reader_bridge.h"
#include "app/bridge/reader_payloads.h"
#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/tests/tidemark_fixture.h"
#include "app/views/folder_view.h"
#include "app/views/item_view.h"
#include "app/views/operation_registry.h"
#include "app/views/view_roles.h"
#include "model/item/item.h"
#include "platform/win/messages.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

// Two accounts of a proxy login. Acme's folder 1795 carries its account's own ID; Bob's Inbox
// has Acme's Inbox's ID.
const char kScript[] = R"({
  "folders": [
    ["Acme", 12, 16, 10, 1795, 1795],
    ["B", 3, 18, 11, 12, 1795],
    ["A", 6, 18, 11, 13, 1795],
    ["A1", 10, 18, 13, 14, 1795],
    ["Big", 10, 18, 11, 1795, 1795],
    ["Inner", 10, 18, 1795, 1796, 1795],
    ["Trash", 9, 18, 11, 1797, 1795],
    ["Bob", 12, 16, 10, 1796, 1796],
    ["Inbox", 3, 18, 11, 12, 1796],
    ["Sub", 10, 18, 12, 13, 1796],
    ["Trash", 9, 18, 11, 14, 1796],
    ["Lost", 10, 18, 11, 12, 4711]
  ],
  "rows": {"Acme<<GWTAG>>A": [
    {"subject": "Hello", "sender": "Ann", "date": "Mon 01/05/2015 10:00 AM", "id": "X1", "kind": 1, "attachment": 1, "type": 3},
    {"subject": "Call", "sender": "Ben", "date": "", "id": "X2", "kind": 7, "attachment": 0, "type": 3}],
           "Acme<<GWTAG>>Big": [
    {"subject": "One", "sender": "Ann", "date": "", "id": "B1", "kind": 1, "attachment": 0, "type": 3},
    {"subject": "Two", "sender": "Ann", "date": "", "id": "B2", "kind": 1, "attachment": 0, "type": 3}]},
  "counts": {"Acme<<GWTAG>>A": 2, "Acme<<GWTAG>>Big": 100000},
  "stopped": ["Acme<<GWTAG>>Big", "Acme<<GWTAG>>B"],
  "items": {"X1": {"subject": "Hello there"}, "X2": {"error": "The item cannot be opened"},
            "3": {"subject": "Carla"}}
})";

// The tree below item as "text(folder kind,data)[children]".
QString Shape(QTreeWidgetItem* item) {
  if (!item) return QStringLiteral("none");
  QString text = QStringLiteral("%1(%2,%3)").arg(item->text(0)).arg(FolderKindOf(*item))
                     .arg(item->data(0, kItemDataRole).toInt());
  if (item->childCount()) {
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i) children << Shape(item->child(i));
    text += "[" + children.join(' ') + "]";
  }
  return text;
}

QTreeWidgetItem* Find(QTreeWidget& tree, const QStringList& path) {
  QTreeWidgetItem* item = tree.topLevelItem(0);
  for (const QString& name : path) {
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; item && i < item->childCount() && !next; ++i)
      if (item->child(i)->text(0) == name) next = item->child(i);
    item = next;
  }
  return item;
}

class BridgeTest : public TidemarkFixture {
 protected:
  QByteArray Script() const override { return kScript; }
  QTreeWidget& tree() { return frame().folderView().tree(); }

  // Waits until the login has built a tree and the panes are back; the login may follow a start.
  void LoggedIn(int logins = 1) {
    ASSERT_TRUE(WaitAfterWellheadStart(
        [&] {
          return LogOf("login").size() == logins && frame().bridge() && !frame().bridge()->IsRequestInFlight() &&
                 frame().folderView().isEnabled() && tree().topLevelItemCount() == 1;
        },
        dialogs_))
        << Log().join('\n').toStdString();
  }
  // The Wellheads started from now on play the script with that entry (see scripted_wellhead.cpp).
  void Rescript(const QString& key, const QJsonValue& value) {
    QFile file(dir_.filePath("script.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QJsonObject script = QJsonDocument::fromJson(file.readAll()).object();
    script[key] = value;
    ASSERT_TRUE(file.resize(0));
    file.write(QJsonDocument(script).toJson());
  }
  // The Wellheads started from now on end while they serve that request.
  void ExitDuring(const QString& request) { Rescript("exitDuring", request); }
  // A request as a worker thread makes it, while this (the user-interface) thread serves.
  template <typename Request>
  bool OnWorker(Request request) {
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
      result = request();
      done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
    return result;
  }
  // The close question while Wellhead holds a request: "No" leaves the request running, "Yes"
  // tells Wellhead to quit and ends the request without waiting for Wellhead's answer, and
  // nothing is shown after the question.
  void ExpectCloseAsksThenEndsTheRequest() {
    CDlgGroupWiseData& bridge = *frame().bridge();
    ASSERT_TRUE(bridge.IsRequestInFlight());
    dialogs_.AnswerMessage(ui::IDNO);
    EXPECT_FALSE(frame().close());
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(bridge.IsRequestInFlight());
    EXPECT_TRUE(LogOf("quit").isEmpty());

    dialogs_.AnswerMessage(ui::IDYES);
    EXPECT_TRUE(frame().close());
    EXPECT_TRUE(WaitUntil([&] { return !bridge.IsRequestInFlight(); })) << "the request still waits for Wellhead";
    EXPECT_EQ(LogOf("quit").size(), 1) << "Wellhead was not told to quit";
    const QString question = "Are you sure you want to close the application?";
    EXPECT_EQ(dialogs_.messageTexts(), QStringList({question, question}));
  }
  void ListFolder(const QStringList& path) {
    QTreeWidgetItem* folder = Find(tree(), path);
    ASSERT_NE(folder, nullptr);
    tree().setCurrentItem(folder);
    ASSERT_TRUE(WaitUntil([&] { return !frame().bridge()->IsRequestInFlight() && frame().itemView().isEnabled(); }));
  }

};

TEST_F(BridgeTest, LoginBuildsTheSortedTreeOfEveryAccount) {
  Start();
  LoggedIn();
  EXPECT_EQ(Shape(tree().topLevelItem(0)),
            "GroupWise Mailbox(0,19)["
            "Acme(12,16)[A(6,18)[A1(10,18)] B(3,18) Big(10,18)[Inner(10,18)] Trash(9,18)] "
            "Bob(12,16)[Inbox(3,18)[Sub(10,18)] Trash(9,18)]]");
  EXPECT_TRUE(Find(tree(), {"Acme", "A"})->isExpanded());
  const QStringList login = LogOf("login");
  ASSERT_EQ(login.size(), 1);
  const QStringList parts = login[0].split('|');
  EXPECT_EQ(parts[0], "Kelvara Tidemark");
  EXPECT_EQ(parts[1], frame().bridge()->readerTitle());
  EXPECT_EQ(parts[1].size(), 38);
  EXPECT_EQ(parts[2], frame().bridge()->ownTitle());
  EXPECT_TRUE(frame().menuBar()->isEnabled());
  EXPECT_EQ(frame().bridge()->accounts().accounts.size(), 2u);
}

TEST_F(BridgeTest, SecondLoginReplacesTheTreeAndKeepsTheReaderTitle) {
  Start();
  LoggedIn();
  QTreeWidgetItem* firstRoot = tree().topLevelItem(0);
  const QString shape = Shape(firstRoot);
  frame().SendCommand(cmd::kAddGroupWise);
  LoggedIn(2);
  EXPECT_NE(tree().topLevelItem(0), firstRoot);
  EXPECT_EQ(Shape(tree().topLevelItem(0)), shape);
  const QStringList logins = LogOf("login");
  EXPECT_EQ(logins[0], logins[1]) << "the same Wellhead, found by the title it was given";
  EXPECT_EQ(LogOf("started").size(), 1);
}

TEST_F(BridgeTest, ListingAFolderFillsRowsAndTheCountCaption) {
  Start();
  LoggedIn();
  ListFolder({"Acme", "A"});
  EXPECT_EQ(LogOf("list"), QStringList({"Acme<<GWTAG>>A"}));
  CQvItemList& grid = frame().itemView().grid();
  ASSERT_EQ(grid.topLevelItemCount(), 2);
  struct Row {
    QString from, subject, date, id;
    int kind;
    QVariant attachmentImage;
  } expected[] = {{"Ann", "Hello", "Mon 01/05/2015 10:00 AM", "X1", 1, 5}, {"Ben", "Call", "", "X2", 7, {}}};
  for (int i = 0; i < 2; ++i) {
    QTreeWidgetItem* row = grid.topLevelItem(i);
    EXPECT_EQ(row->text(itemgrid::kFrom), expected[i].from);
    EXPECT_EQ(row->text(itemgrid::kSubject), expected[i].subject);
    EXPECT_EQ(row->text(itemgrid::kDate), expected[i].date);
    EXPECT_EQ(row->text(itemgrid::kItemId), expected[i].id);
    EXPECT_EQ(ItemKindOf(*row), expected[i].kind);
    EXPECT_EQ(row->data(itemgrid::kAttachment, kImageRole), expected[i].attachmentImage);
    EXPECT_EQ(row->data(itemgrid::kItemType, kCellValueRole).toInt(), 3);
  }
  EXPECT_TRUE(grid.isColumnHidden(itemgrid::kItemId));
  EXPECT_TRUE(grid.isColumnHidden(itemgrid::kItemType));
  EXPECT_EQ(frame().itemView().caption(), "Acme\\A: <Item Count = 2>");

  // The root and an account only empty the list.
  tree().setCurrentItem(Find(tree(), {"Acme"}));
  EXPECT_EQ(grid.topLevelItemCount(), 0);
  EXPECT_EQ(frame().itemView().caption(), "Item List");
  EXPECT_EQ(LogOf("list").size(), 1);
}

// A listing the user stopped in Wellhead shows what it listed, and says that it is not the whole
// folder: of how many items when Wellhead told.
TEST_F(BridgeTest, TheCaptionOfAStoppedListingSaysItIsNotComplete) {
  Start();
  LoggedIn();
  const struct {
    QStringList folder;
    int rows;
    QString caption;
  } cases[] = {
      {{"Acme", "Big"}, 2, "Acme\\Big: <Item Count = 2 of 100000, listing stopped>"},
      {{"Acme", "B"}, 0, "Acme\\B: <Item Count = 0, listing stopped>"},
      {{"Acme", "A"}, 2, "Acme\\A: <Item Count = 2>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    ListFolder(c.folder);
    EXPECT_EQ(frame().itemView().grid().topLevelItemCount(), c.rows);
    EXPECT_EQ(frame().itemView().caption(), c.caption);
  }
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(BridgeTest, FetchReadsAndDeletesTheTransferFile) {
  Start();
  LoggedIn();
  CDlgGroupWiseData& bridge = *frame().bridge();
  const QDir preview(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/kelvara/GWPreview");
  {
    CQvGWItem item;
    item.ResetContent();
    QString error;
    ASSERT_TRUE(bridge.FetchPreviewItem("X1", &item, error)) << error.toStdString();
    EXPECT_EQ(item.propertySet->GetStringProperty(0x0037), "Hello there");
  }
  {
    CQvGWItem item;
    item.ResetContent();
    QString error;
    EXPECT_FALSE(bridge.FetchPreviewItem("X2", &item, error));
    EXPECT_EQ(error, "The item cannot be opened");
  }
  {
    CQvGWItem item;
    item.ResetContent();
    QString error;
    EXPECT_TRUE(bridge.FetchPreviewContact("3", &item, error));
    EXPECT_EQ(item.propertySet->GetStringProperty(0x0037), "Carla");
  }
  EXPECT_EQ(LogOf("fetch"), QStringList({"607 X1", "607 X2", "608 3"}));
  EXPECT_TRUE(preview.entryList(QDir::Files).isEmpty()) << preview.entryList(QDir::Files).join(',').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return frame().itemView().isEnabled(); }));
}

TEST_F(BridgeTest, WellheadThatDiedIsReportedAndStartedAgainByAddGroupWise) {
  Start();
  LoggedIn();
  const QString firstReaderTitle = frame().bridge()->readerTitle();
  ::kill(LogOf("started")[0].toInt(), SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return !win::FindWindow(firstReaderTitle); }));

  ListFolder({"Acme", "A"});
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0].text, "\"Wellhead.exe\" is not running. Please again Add GroupWise Mailbox.");
  EXPECT_TRUE(frame().folderView().isEnabled());

  frame().SendCommand(cmd::kAddGroupWise);
  LoggedIn(2);
  EXPECT_EQ(LogOf("started").size(), 2);
  EXPECT_NE(frame().bridge()->readerTitle(), firstReaderTitle);
  ListFolder({"Acme", "A"});
  EXPECT_EQ(frame().itemView().grid().topLevelItemCount(), 2);
}

TEST_F(BridgeTest, ALoginOrListingThatWellheadLeavesUnansweredIsReported) {
  ExitDuring("login");
  Start();
  LoggedIn();
  ASSERT_TRUE(WaitUntil([&] { return !Messages().isEmpty(); }));
  EXPECT_EQ(Messages()[0].text, CDlgGroupWiseData::ReaderGoneText());

  ExitDuring("list");
  frame().SendCommand(cmd::kAddGroupWise);
  LoggedIn(2);
  ListFolder({"Acme", "A"});
  ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 2; }));
  EXPECT_EQ(Messages()[1].text, "The item list of \"Acme\\A\" is not complete. " + CDlgGroupWiseData::ReaderGoneText());
  // What came before Wellhead ended stays, counted.
  EXPECT_EQ(frame().itemView().caption(), "Acme\\A: <Item Count = 2>");
  EXPECT_TRUE(frame().folderView().isEnabled());
}

// A run's folder transfer and a list save's fetch fail when Wellhead ends while it serves them,
// and say that Wellhead is gone, so that the run does not go on as if the folder were done.
TEST_F(BridgeTest, ATransferOrFetchThatWellheadLeavesUnansweredFailsForWantOfIt) {
  struct Case {
    const char* exitDuring;
    std::function<bool(CDlgGroupWiseData&, QString&, bool*)> request;
  } cases[] = {
      {"transfer", [](CDlgGroupWiseData& bridge, QString& error, bool* gone) {
         return bridge.StartFolderTransfer("Acme<<GWTAG>>A", error, gone);
       }},
      {"fetch X1", [](CDlgGroupWiseData& bridge, QString& error, bool* gone) {
         CQvGWItem item;
         item.ResetContent();
         return bridge.FetchListItem("X1", &item, error, gone);
       }},
  };
  int logins = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitDuring);
    ExitDuring(c.exitDuring);
    if (logins == 0)
      Start();
    else
      frame().SendCommand(cmd::kAddGroupWise);
    LoggedIn(++logins);
    QString error;
    bool gone = false;
    EXPECT_FALSE(OnWorker([&] { return c.request(*frame().bridge(), error, &gone); }));
    EXPECT_TRUE(gone);
    EXPECT_EQ(error, CDlgGroupWiseData::ReaderGoneText());
    ASSERT_FALSE(LogOf("exit").isEmpty());
    EXPECT_EQ(LogOf("exit").last(), c.exitDuring);
  }
}

// Paints what asks for it, counting.
class PaintProbe : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// Wellhead stopped while the user-interface thread waits for it: the windows keep painting, the
// user is asked after a while and may give Wellhead up, which fails the request as its end does.
TEST_F(BridgeTest, AHungWellheadLeavesTheWindowsPaintingAndCanBeGivenUp) {
  Start();
  LoggedIn();
  CDlgGroupWiseData& bridge = *frame().bridge();
  bridge.SetReaderSilenceLimit(std::chrono::milliseconds(300));
  PaintProbe probe;
  probe.resize(40, 40);
  probe.show();
  ASSERT_TRUE(WaitUntil([&] { return probe.paints > 0; }));
  const pid_t wellhead = LogOf("started")[0].toInt();
  ASSERT_EQ(::kill(wellhead, SIGSTOP), 0);
  // Without the question the fetch would wait for ever: Wellhead goes on after a while instead.
  std::atomic<bool> fetchOver{false};
  std::thread resume([&] {
    for (int i = 0; i < 600 && !fetchOver; ++i) QThread::msleep(50);
    ::kill(wellhead, SIGCONT);
  });
  int paintsAtQuestion = -1;
  dialogs_.AnswerMessage([&](const ui::MessageRequest&) {
    paintsAtQuestion = probe.paints;
    return ui::IDNO;
  });
  // The answer is told on, for the log of a run under way.
  QList<bool> answers;
  ReaderWait::SetAnswerListener([&answers](bool waitOn) { answers << waitOn; });
  const int paintsBefore = probe.paints;
  probe.update();
  QElapsedTimer clock;
  clock.start();
  CQvGWItem item;
  item.ResetContent();
  QString error;
  const bool fetched = bridge.FetchPreviewItem("X1", &item, error);
  fetchOver = true;
  resume.join();
  EXPECT_FALSE(fetched) << "after " << clock.elapsed() << " ms";
  EXPECT_EQ(error, CDlgGroupWiseData::ReaderGoneText());
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0].text, ReaderWait::QuestionText());
  EXPECT_GT(paintsAtQuestion, paintsBefore) << "the window did not paint while the fetch waited";
  ReaderWait::SetAnswerListener({});
  EXPECT_EQ(answers, QList<bool>({false}));
}

// Wellhead stopped while a worker thread waits for it (the listing thread, a run's folder
// transfer): the same question comes, once, and "No" ends the wait, ends that Wellhead and
// fails the next request at once; Add GroupWise then starts a fresh Wellhead.
TEST_F(BridgeTest, AStoppedWellheadIsAskedAboutOnceAndAddGroupWiseStartsAFreshOne) {
  struct Case {
    const char* name;
    std::function<void()> request;
    QString message;  // what the request shows after the question, if anything
  } cases[] = {
      {"listing", [this] { ListFolder({"Acme", "A"}); },
       "The item list of \"Acme\\A\" is not complete. " + CDlgGroupWiseData::ReaderGoneText()},
      {"transfer",
       [this] {
         QString error;
         bool gone = false;
         EXPECT_FALSE(OnWorker([&] { return frame().bridge()->StartFolderTransfer("Acme<<GWTAG>>A", error, &gone); }));
         EXPECT_TRUE(gone);
         EXPECT_EQ(error, CDlgGroupWiseData::ReaderGoneText());
       },
       ""},
  };
  // Every question gets the scripted dialogs' refusing answer, "No".
  auto questions = [this] { return static_cast<int>(dialogs_.messageTexts().count(ReaderWait::QuestionText())); };
  int logins = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (logins == 0)
      Start();
    else
      frame().SendCommand(cmd::kAddGroupWise);
    LoggedIn(++logins);
    ASSERT_EQ(LogOf("started").size(), logins) << "a fresh Wellhead for each login";
    CDlgGroupWiseData& bridge = *frame().bridge();
    bridge.SetReaderSilenceLimit(std::chrono::milliseconds(300));
    const pid_t wellhead = LogOf("started").last().toInt();
    ASSERT_EQ(::kill(wellhead, SIGSTOP), 0);
    const int messagesBefore = static_cast<int>(Messages().size());
    const int questionsBefore = questions();

    c.request();
    ASSERT_TRUE(WaitUntil([&] { return !bridge.IsRequestInFlight() && frame().folderView().isEnabled(); }));
    EXPECT_EQ(questions(), questionsBefore + 1);
    QStringList shown;
    for (qsizetype i = messagesBefore; i < Messages().size(); ++i) shown << Messages()[i].text;
    QStringList expected{ReaderWait::QuestionText()};
    if (!c.message.isEmpty()) expected << c.message;
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(WaitUntil([&] { return ::kill(wellhead, 0) != 0; })) << "the given-up Wellhead still runs";

    // The answer holds for that Wellhead: the next request fails at once, without a question.
    CQvGWItem item;
    item.ResetContent();
    QString error;
    EXPECT_FALSE(bridge.FetchPreviewItem("X1", &item, error));
    EXPECT_EQ(error, "\"Wellhead.exe\" is not running. Please again Add GroupWise Mailbox.");
    EXPECT_EQ(questions(), questionsBefore + 1);
  }
  frame().SendCommand(cmd::kAddGroupWise);
  LoggedIn(++logins);
  ListFolder({"Acme", "A"});
  EXPECT_EQ(frame().itemView().grid().topLevelItemCount(), 2);
}

// A preview's done-notice still queued when a listing or login starts belongs to the preview: it
// must not turn the panes on while the new request waits for Wellhead, nor end that request and
// take its message. Each request is held by Wellhead a while and then left unanswered.
TEST_F(BridgeTest, AnEarlierDoneNoticeLeavesALaterListingOrLoginRunning) {
  struct Case {
    const char* request;
    std::function<void()> start;
    QString message;
  } cases[] = {
      {"list", [this] { tree().setCurrentItem(Find(tree(), {"Acme", "A"})); },
       "The item list of \"Acme\\A\" is not complete. " + CDlgGroupWiseData::ReaderGoneText()},
      {"login", [this] { frame().SendCommand(cmd::kAddGroupWise); }, CDlgGroupWiseData::ReaderGoneText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // The Wellhead started next plays it: the one Tidemark starts now, then the one the login
    // starts after the listing's has ended.
    Rescript("holdMs", QJsonObject{{c.request, 1500}});
    ExitDuring(c.request);
    if (!app_) {
      Start();
      LoggedIn();
    }
    CDlgGroupWiseData& bridge = *frame().bridge();
    const qsizetype messagesBefore = Messages().size();
    CQvGWItem item;
    item.ResetContent();
    QString error;
    bridge.FetchPreviewItem("X1", &item, error);
    // Before the preview's done-notice is handled.
    c.start();
    ASSERT_TRUE(bridge.IsRequestInFlight());
    bool panesOnMidRequest = false;
    ASSERT_TRUE(WaitUntil([&] {
      panesOnMidRequest |= bridge.IsRequestInFlight() && frame().folderView().isEnabled();
      return !bridge.IsRequestInFlight();
    }));
    EXPECT_FALSE(panesOnMidRequest);
    EXPECT_TRUE(frame().folderView().isEnabled());
    QStringList shown;
    for (qsizetype i = messagesBefore; i < Messages().size(); ++i) shown << Messages()[i].text;
    EXPECT_EQ(shown, QStringList{c.message});
  }
}

TEST_F(BridgeTest, MissingWellheadExecutableIsReported) {
  // The bridge's own start limit: it gives up after about two seconds.
  Launch(dir_.filePath("missing/Wellhead.exe"), TEST_MAILWRIGHT_FULL, ReaderClient::kDefaultStartLimit);
  ASSERT_TRUE(WaitUntil([&] { return !Messages().isEmpty(); }));
  EXPECT_EQ(Messages()[0].text, "Can not find \"Wellhead.exe\". Please reinstall the software");
  EXPECT_TRUE(frame().folderView().isEnabled());
}

TEST_F(BridgeTest, CloseQuestionDecidesWhetherWellheadQuits) {
  Start();
  LoggedIn();
  dialogs_.AnswerMessage(ui::IDNO);
  EXPECT_FALSE(frame().close());
  EXPECT_TRUE(frame().isVisible());
  EXPECT_TRUE(win::FindWindow(frame().bridge()->readerTitle()));
  EXPECT_TRUE(LogOf("quit").isEmpty());

  dialogs_.AnswerMessage(ui::IDYES);
  EXPECT_TRUE(frame().close());
  EXPECT_EQ(Log().last(), "quit") << "the quit request went out before the window closed";
}

TEST_F(BridgeTest, ClosingDuringALoginAsksAndThenEndsIt) {
  Rescript("holdMs", QJsonObject{{"login", 60000}});
  Launch(SCRIPTED_WELLHEAD, TEST_MAILWRIGHT_FULL, reader::testing::kWellheadStartBound);
  ASSERT_TRUE(WaitAfterWellheadStart([&] { return LogOf("login").size() == 1; }, dialogs_));
  ExpectCloseAsksThenEndsTheRequest();
}

TEST_F(BridgeTest, ClosingDuringAListingAsksAndThenEndsIt) {
  Rescript("holdMs", QJsonObject{{"list", 60000}});
  Start();
  LoggedIn();
  tree().setCurrentItem(Find(tree(), {"Acme", "A"}));
  // The rows show while Wellhead still holds the listing.
  ASSERT_TRUE(WaitUntil([&] { return frame().itemView().grid().topLevelItemCount() == 2; }));
  ExpectCloseAsksThenEndsTheRequest();
}

TEST_F(BridgeTest, TreeContextMenuRunsItsCommands) {
  Start();
  LoggedIn();
  CQvFoldersTree& folders = frame().folderView().tree();
  QStringList entries;
  for (QAction* a : folders.contextMenu().actions())
    entries << (a->isSeparator() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(a->data().toInt()).arg(a->text()));
  EXPECT_EQ(entries, QStringList({"32850 Add", "32873 Refresh", "-", "32863 Save Item", "32864 Save Attachments",
                                  "32865 Export in Outlook PST",
                                  "32870 Export Item in Live Exchange Mailbox",
                                  "32871 Export Item in Live Exchange Public Folder",
                                  "32872 Export Item in Live Exchange Archive Mailbox",
                                  "32887 Export Multiple Mailbox in Live Exchange"}));

  ListFolder({"Acme", "A"});
  // Picks an entry of the menu once it is open, as a user would.
  auto choose = [&](int index) {
    QTimer::singleShot(50, [&folders, index] {
      QMenu& menu = folders.contextMenu();
      menu.setActiveAction(menu.actions()[index]);
      QTest::keyClick(&menu, Qt::Key_Return);
    });
    folders.OpenContextMenu(QPoint(5, 5));
  };
  choose(1);  // Refresh: the selected folder is listed again
  ASSERT_TRUE(WaitUntil([&] { return LogOf("list").size() == 2 && frame().itemView().isEnabled(); }));
  QList<int> wizards;
  RegisterOperation(cmd::kExportToPst, [&](CMainFrame& f) { wizards << cmd::kExportToPst; EXPECT_EQ(f.GetSelectedFolderPath(), "Acme<<GWTAG>>A"); });
  const QList<int> liveCommands = {cmd::kExportToLiveMailbox, cmd::kExportToPublicFolder, cmd::kExportToArchive,
                                    cmd::kExportMultipleMailboxes};
  for (int command : liveCommands) RegisterOperation(command, [&wizards, command](CMainFrame&) { wizards << command; });
  choose(5);
  choose(3);  // no save wizard registered: skipped
  for (int index = 6; index <= 9; ++index) choose(index);
  EXPECT_EQ(wizards, QList<int>({cmd::kExportToPst}) + liveCommands);
  UnregisterOperation(cmd::kExportToPst);
  for (int command : liveCommands) UnregisterOperation(command);
  choose(0);  // Add: a new login
  LoggedIn(2);
}

TEST_F(BridgeTest, ShortAndUnknownNotificationsAreDropped) {
  Start();
  LoggedIn();
  const QString shape = Shape(tree().topLevelItem(0));
  const QByteArray shortRecord(100, '\0');
  for (int code : {RDN_ADDFOLDER, RDN_LISTROW, RDN_ITEMINFO, 0x799}) {
    const win::CopyDataStruct data{static_cast<quint64>(code), static_cast<quint32>(shortRecord.size()), shortRecord.constData()};
    win::SendCopyData(frame().bridge()->handle(), code, data);
  }
  const win::CopyDataStruct noData{RDN_TREERESET, 0, nullptr};
  win::SendCopyData(frame().bridge()->handle(), RDN_TREERESET, noData);
  EXPECT_EQ(Shape(tree().topLevelItem(0)), shape);
}

// An account of many sibling folders that come in no order, half of them named like another
// but for case, a few with punctuation and accents; two folders that share an ID, and a child of
// that ID; many rows in a folder.
class LargeMailboxTest : public BridgeTest {
 protected:
  static constexpr int kFolders = 600;
  static constexpr int kRows = 1500;

  QByteArray Script() const override {
    QJsonArray folders{QJsonArray{"Acme", 12, 16, 10, 1795, 1795}};
    for (const QString& name : arrivals_) folders.append(QJsonArray{name, 10, 18, 11, 12 + folders.size(), 1795});
    folders.append(QJsonArray{"Twin A", 10, 18, 11, 5000, 1795});
    folders.append(QJsonArray{"Twin B", 10, 18, 11, 5000, 1795});
    folders.append(QJsonArray{"Child", 10, 18, 5000, 5001, 1795});
    QJsonArray rows;
    for (int r = 0; r < kRows; ++r)
      rows.append(QJsonObject{{"subject", QStringLiteral("Row %1").arg(r)}, {"sender", "Ann"}, {"date", ""},
                              {"id", QStringLiteral("X%1").arg(r)}, {"kind", 1}, {"attachment", 0}, {"type", 3}});
    return QJsonDocument(QJsonObject{{"folders", folders}, {"rows", QJsonObject{{"Acme<<GWTAG>>Twin A", rows}}}})
        .toJson();
  }

  static QStringList Arrivals() {
    QStringList names;
    for (int i = 0; i < kFolders; ++i) {
      const QString name = QStringLiteral("Folder %1").arg(i / 2, 3, 10, QLatin1Char('0'));
      names << (i % 2 ? name.toUpper() : name);
    }
    names << QStringLiteral("Q&A") << QStringLiteral("#misc") << QStringLiteral("\u00c4rger")
          << QStringLiteral("\u00e4rger") << QStringLiteral("\u00e9cole");
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
  }

  const QStringList arrivals_ = Arrivals();
};

TEST_F(LargeMailboxTest, EveryFolderAndRowIsInItsPlaceOnceTheRequestIsOver) {
  Start();
  LoggedIn();
  // Sorted by text without regard to case; names equal but for case stay in arrival order.
  QStringList expected = arrivals_ + QStringList({"Twin A", "Twin B"});
  std::stable_sort(expected.begin(), expected.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  QTreeWidgetItem* account = Find(tree(), {"Acme"});
  ASSERT_NE(account, nullptr);
  QStringList shown;
  for (int i = 0; i < account->childCount(); ++i) shown << account->child(i)->text(0);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Shape(Find(tree(), {"Acme", "Twin A"})), "Twin A(10,18)[Child(10,18)]") << "below the first of the ID";

  tree().setCurrentItem(Find(tree(), {"Acme", "Twin A"}));
  CQvItemList& grid = frame().itemView().grid();
  ASSERT_TRUE(WaitUntil([&] { return !frame().bridge()->IsRequestInFlight(); }));
  ASSERT_EQ(grid.topLevelItemCount(), kRows) << "the request was over before every row was in the list";
  for (int r = 0; r < kRows; ++r)
    ASSERT_EQ(grid.topLevelItem(r)->text(itemgrid::kSubject), QStringLiteral("Row %1").arg(r));
  EXPECT_EQ(frame().itemView().caption(), QStringLiteral("Acme\\Twin A: <Item Count = %1>").arg(kRows));
}

}  // namespace

/*
 * Tests the folder and item progress dialogs against a fake session whose login and listing
 * routines record how they were called and act as each test sets. Each dialog runs modally through
 * a fixture helper that makes it the application's current dialog, while a scripted dialog service
 * captures message boxes and hands out answers in order. The folder dialog's worker picks a login
 * routine by mode and reports failures and unread folders. The item dialog's worker lists a folder
 * and posts the total and rows back to the dialog. Both honour a stop flag that the stop question
 * pauses and resumes, and neither touches a session whose lock is held elsewhere.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/ui/scripted_dialog_service.h"
#include "reader/session/gw_session.h"
#include "reader/ui/dlg_add_groupwise.h"
#include "reader/ui/dlg_folder_progress.h"
#include "reader/ui/dlg_item_progress.h"
#include "reader/ui/wellhead_app.h"

namespace reader {
namespace {

// A session whose routines record how they were called and work as the test says.
class FakeSession : public CQvGWSession {
 public:
  explicit FakeSession(const QString& logFolder) : CQvGWSession(logFolder) {}

  // Each login override goes through Record, which logs a pipe-joined call such as "Default|10" so
  // that a case can compare the whole call as one string.
  bool DefaultLogin(QString& errorText, int sendTree) override { return Record({"Default", QString::number(sendTree)}, errorText); }
  bool MainLogin(const QString& user, const QString& address, int port, const QString& password, QString& errorText,
                 int sendTree) override {
    return Record({"Main", user, address, QString::number(port), password, QString::number(sendTree)}, errorText);
  }
  bool ProxyLogin(const QString& user, const QString& address, int port, const QString& password, QString& errorText,
                  int sendTree) override {
    return Record({"Proxy", user, address, QString::number(port), password, QString::number(sendTree)}, errorText);
  }
  bool OfflineLogin(const QString& user, const QString& password, const QString& path, QString& errorText,
                    int sendTree) override {
    return Record({"Offline", user, password, path, QString::number(sendTree)}, errorText);
  }
  bool RemoteLogin(const QString& password, const QString& path, QString& errorText, int sendTree) override {
    return Record({"Remote", password, path, QString::number(sendTree)}, errorText);
  }

  // Lists `items` rows, testing the stop flag before each; with `waitForStop` it keeps going
  // until stopped.
  bool FillAllItems(const QString& path, QString&) override {
    listedPath = path;
    ItemDialogWindow* window = itemDialogWindow();
    // The total is posted before any row, so the dialog has a denominator for its percentage.
    window->PostListProgress(LPN_TOTAL, items);
    // A stop that never comes fails the test instead of hanging it.
    constexpr int kGiveUp = 2000;
    // Without `waitForStop` the loop runs `items` times; with it, it runs until a stop or kGiveUp
    // rounds. For example, items 1 with waitForStop posts one row and then only tests the flag.
    for (int i = 0; (waitForStop && i < kGiveUp) || i < items; ++i) {
      if (ListingStopRequested()) {
        // `stoppedAt` stays -1 when the loop gives up, which lets tests tell a real stop from a
        // timeout.
        stoppedAt = i;
        return false;
      }
      // Rounds past `items` post nothing; they only wait for the stop.
      if (i < items) window->PostListProgress(LPN_ROW, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  QStringList calls;
  bool loginResult = true;
  QString loginError;
  QString statusText;
  QString listedPath;
  int items = 0;
  int unreadFolders = 0;  // folders the login's walk notes as unread
  // These three fields are atomic because the worker thread reads or writes them while the test
  // thread does too.
  std::atomic<bool> waitForStop{false};
  std::atomic<bool> holdLogin{false};
  std::atomic<int> stoppedAt{-1};

 private:
  bool Record(QStringList call, QString& errorText) {
    calls.append(call.join('|'));
    while (holdLogin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Writing the status label stands in for the walk naming folders; a test checks that the text
    // reaches the dialog's label.
    if (!statusText.isEmpty()) statusLabel()->SetWindowText(statusText);
    for (int i = 1; i <= unreadFolders; ++i)
      NoteUnreadFolder(QStringLiteral("Mailbox\\F%1").arg(i), QStringLiteral("its sub-folders"), QString());
    errorText = loginError;
    return loginResult;
  }
};

class ProgressDialogTest : public ::testing::Test {
 protected:
  // `script_` is built from `service_`, which is declared before it and so exists first; the
  // application title is set so that message captions can be compared.
  ProgressDialogTest() : script_(service_) { theApp.SetAppTitle("Tidemark"); }
  // Clears the current dialog so that a failed test does not leave a destroyed dialog as current.
  ~ProgressDialogTest() override { theApp.setCurrentDialog(nullptr); }

  // Runs the dialog as the owner rule would: it is the current dialog while open.
  void Run(ProgressDialog& dialog) {
    dialog.session = &session_;
    // The dialog is current only while it is modal, which is what gives message boxes their owner.
    theApp.setCurrentDialog(&dialog);
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    theApp.setCurrentDialog(nullptr);
  }

  QTemporaryDir logFolder_;
  FakeSession session_{logFolder_.path()};
  ui::ScriptedDialogService service_;
  ui::ScopedDialogService script_;
};

// Covers each mode: `includeProxy` chooses the proxy login over the main one, the port text is
// parsed as the login takes it, and Online Multiple runs no routine and fails with an empty error.
TEST_F(ProgressDialogTest, FolderWorkerRunsTheLoginOfTheMode) {
  struct Case {
    int mode;
    int includeProxy;
    QString port;
    QString call;  // empty: no routine runs
  } cases[] = {
      {kModeDefault, 1, "", "Default|10"},
      {kModeOnline, 0, " +1677abc", "Main|jsmith|gw.example|1677|pw|10"},
      {kModeOnline, 1, "abc", "Proxy|jsmith|gw.example|0|pw|10"},
      {kModeOnline, 0, "-12", "Main|jsmith|gw.example|-12|pw|10"},
      {kModeOnline, 0, "99999999999", "Main|jsmith|gw.example|2147483647|pw|10"},
      {kModeCachingMailbox, 1, "", "Offline|jsmith|pw|/cache|10"},
      {kModeRemoteMailbox, 0, "", "Remote|pw|/remote|10"},
      {kModeOnlineMultiple, 0, "", ""},
  };
  for (const Case& c : cases) {
    // Only the calls are cleared for each case; messages pile up, so the count after the loop
    // covers every case.
    session_.calls.clear();
    CDlgFolderProgress dialog({.mode = c.mode,
                               .includeProxy = c.includeProxy,
                               .sendTree = 10,
                               .cachingMailboxPath = "/cache",
                               .remoteMailboxPath = "/remote",
                               .userId = "jsmith",
                               .password = "pw",
                               .serverAddress = "gw.example",
                               .port = c.port});
    Run(dialog);
    EXPECT_EQ(session_.calls.join(';'), c.call) << c.mode;
    // After every run, whatever the mode, the session has no status label left.
    EXPECT_EQ(session_.statusLabel(), nullptr);
  }
  // Only Online Multiple failed: it shows its empty error text.
  ASSERT_EQ(service_.messages().size(), 1);
  EXPECT_TRUE(service_.messages()[0].text.isEmpty());
}

TEST_F(ProgressDialogTest, AFailedLoginShowsItsTextOnceOwnedByTheDialog) {
  // The login fails with a text and also sets status text, so the single message and the label can
  // both be checked.
  session_.loginResult = false;
  session_.loginError = "GroupWise account is already logged in into your system somewhere else. Please close that first.";
  session_.statusText = "Mailbox";
  CDlgFolderProgress dialog;
  Run(dialog);
  ASSERT_EQ(service_.messages().size(), 1);
  EXPECT_EQ(service_.messages()[0].text, session_.loginError);
  EXPECT_EQ(service_.messages()[0].caption, "Tidemark");
  // The message is owned by the dialog that was current while it ran.
  EXPECT_EQ(service_.messages()[0].owner.data(), &dialog);
  // The walk's folder names reach the status text.
  EXPECT_EQ(dialog.findChild<QLabel*>("ctl1080")->text(), "Mailbox");
}

TEST_F(ProgressDialogTest, FoldersTheWalkCouldNotReadAreListedOnceItIsOver) {
  const QString heading =
      "Some GroupWise folders could not be read. They are missing from the folder list, with the folders below them:";
  struct Case {
    int unread;
    QStringList lines;  // after the heading
  } cases[] = {
      {0, {}},
      {2, {"Mailbox\\F1: its sub-folders", "Mailbox\\F2: its sub-folders"}},
      // The first twenty, and the count of the rest.
      {22, {"Mailbox\\F1: its sub-folders", "Mailbox\\F20: its sub-folders", "and 2 more."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unread);
    session_.unreadFolders = c.unread;
    // Messages from earlier cases stay in the service, so only those after `before` belong to this
    // case.
    const qsizetype before = service_.messages().size();
    CDlgFolderProgress dialog;
    Run(dialog);
    const QList<ui::MessageRequest> shown = service_.messages().mid(before);
    if (c.lines.isEmpty()) {
      EXPECT_TRUE(shown.isEmpty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown[0].text.split('\n');
    EXPECT_EQ(lines.first(), heading);
    // Heading plus at most twenty folder lines, plus one "and N more" line when there are more
    // than twenty; 22 unread folders give 1 + 20 + 1 = 22 lines.
    EXPECT_EQ(lines.size(), std::min(c.unread, 20) + 1 + (c.unread > 20 ? 1 : 0));
    EXPECT_EQ(lines[1], c.lines.first());
    EXPECT_EQ(lines.last(), c.lines.last());
    if (c.unread > 20) {
      // With the heading at index 0, index 20 holds the twentieth folder line.
      EXPECT_EQ(lines[20], c.lines[1]);
    }
    EXPECT_EQ(shown[0].owner.data(), &dialog);
    // The dialog takes the unread folders, so the session has none left afterwards.
    EXPECT_TRUE(session_.TakeUnreadFolders().isEmpty()) << "the dialog took them";
  }
}

TEST_F(ProgressDialogTest, FolderBarStepsEveryTickAndStartsAgainAfter99) {
  CDlgFolderProgress dialog;
  auto* bar = dialog.findChild<QProgressBar*>("ctl1081");
  struct Case {
    int before, after;
  } cases[] = {{0, 1}, {1, 2}, {98, 99}, {99, 1}};
  for (const Case& c : cases) {
    bar->setValue(c.before);
    // Sending the event synchronously makes one tick per case without a running timer.
    QTimerEvent tick(1002);
    QCoreApplication::sendEvent(&dialog, &tick);
    // After 99 the bar wraps to 1, not to 0 or 100.
    EXPECT_EQ(bar->value(), c.after) << c.before;
  }
}

// A total of 4 makes each row 25 percent. A code other than the two listing codes changes neither
// text nor bar. Rows past the total raise the count but keep the bar at 100, and a later total of
// 0 changes neither the count nor the bar.
TEST_F(ProgressDialogTest, ListingCountsRowsAgainstTheTotal) {
  CDlgItemProgress dialog;
  auto* bar = dialog.findChild<QProgressBar*>("ctl1081");
  auto* text = dialog.findChild<QLabel*>("ctl1083");
  EXPECT_EQ(text->text(), "Item Count :");
  struct Step {
    int code, value;
    QString text;
    int bar;
  } steps[] = {
      {LPN_TOTAL, 4, "Found 0 Items", 0}, {LPN_ROW, 0, "Found 1 Items", 25},  {LPN_ROW, 0, "Found 2 Items", 50},
      {0x504, 0, "Found 2 Items", 50},    {LPN_ROW, 0, "Found 3 Items", 75},  {LPN_ROW, 0, "Found 4 Items", 100},
      {LPN_ROW, 0, "Found 5 Items", 100}, {LPN_TOTAL, 0, "Found 5 Items", 100}, {LPN_ROW, 0, "Found 6 Items", 100},
  };
  for (const Step& s : steps) {
    dialog.OnListProgress(s.code, s.value);
    EXPECT_EQ(text->text(), s.text);
    EXPECT_EQ(bar->value(), s.bar) << s.text.toStdString();
  }

  // A step may count several rows.
  CDlgItemProgress batched;
  // The percentage is rounded down: 3 of 8 is 37.5, shown as 37.
  const Step batchedSteps[] = {{LPN_TOTAL, 8, "Found 0 Items", 0}, {LPN_ROW, 3, "Found 3 Items", 37},
                               {LPN_ROW, 1, "Found 4 Items", 50}, {LPN_ROW, 4, "Found 8 Items", 100}};
  for (const Step& s : batchedSteps) {
    batched.OnListProgress(s.code, s.value);
    EXPECT_EQ(batched.findChild<QLabel*>("ctl1083")->text(), s.text);
    EXPECT_EQ(batched.findChild<QProgressBar*>("ctl1081")->value(), s.bar) << s.text.toStdString();
  }
}

TEST_F(ProgressDialogTest, ItemWorkerListsThePathAndReportsToTheDialog) {
  session_.items = 4;
  CDlgItemProgress dialog;
  dialog.folderPath = "Mailbox<<GWTAG>>Inbox";
  Run(dialog);
  EXPECT_EQ(session_.listedPath, "Mailbox<<GWTAG>>Inbox");
  EXPECT_EQ(dialog.rows, 4);
  EXPECT_EQ(dialog.total, 4);
  EXPECT_EQ(dialog.findChild<QProgressBar*>("ctl1081")->value(), 100);
  EXPECT_FALSE(dialog.stopped);
  // Ending the dialog clears the session's item dialog window.
  EXPECT_EQ(session_.itemDialogWindow(), nullptr);
  EXPECT_TRUE(service_.messages().isEmpty());  // a listing shows no message
}

TEST_F(ProgressDialogTest, StopAsksFirstAndOnlyYesStops) {
  session_.waitForStop = true;
  session_.items = 1;
  int flagWhileAsked = -1;
  // No: the work goes on, the flag is 0 again. Yes: the listing ends at its next test.
  service_.AnswerMessage([&](const ui::MessageRequest&) { flagWhileAsked = session_.stopFlag(); return ui::IDNO; });
  service_.AnswerMessage(ui::IDYES);
  CDlgItemProgress dialog;
  int flagAfterNo = -1;
  // The timer fires only once the modal loop of Run is running, so the clicks reach a shown
  // dialog.
  QTimer::singleShot(20, &dialog, [&] {
    dialog.findChild<QPushButton*>("ctl2")->click();
    flagAfterNo = session_.stopFlag();
    QTest::keyClick(&dialog, Qt::Key_Return);  // Enter does nothing
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);  // asks again; this time Yes
  });
  Run(dialog);
  EXPECT_EQ(flagWhileAsked, kRunStatePaused);
  EXPECT_EQ(flagAfterNo, kRunStateRun);
  // A value of 0 or more means the listing saw the flag, not that it ran out of rounds.
  EXPECT_GE(session_.stoppedAt, 0);  // ended by the stop, not by giving up
  EXPECT_TRUE(dialog.stopped);
  // The flag returns to the run state when the dialog ends, even after a stop.
  EXPECT_EQ(session_.stopFlag(), kRunStateRun);  // the end of the dialog sets it back
  ASSERT_EQ(service_.messages().size(), 2);
  EXPECT_EQ(service_.messages()[0].text, "Are you sure you want to stop this process");
  EXPECT_EQ(service_.messages()[0].caption, "Confirmation");
  EXPECT_EQ(service_.messages()[0].buttons, ui::MessageButtons::YesNo);
  EXPECT_EQ(service_.messages()[0].owner.data(), &dialog);
}

// Wellhead's quit (Tidemark asked for it, or is gone) while the stop question is open: nobody may
// answer it, so the question closes, the work stops and the dialog ends; a late answer changes
// nothing.
TEST_F(ProgressDialogTest, AQuitClosesAnOpenStopQuestionAndStopsTheWork) {
  session_.waitForStop = true;
  session_.items = 1;
  CDlgItemProgress dialog;
  bool questionClosed = false;
  service_.AnswerMessage([&](const ui::MessageRequest& asked) {
    // Open as a box is open: a dialog of the owner's, until something ends it.
    QDialog question(asked.owner.data());
    // EndForQuit is queued so that it runs inside the question's own event loop, while the
    // question is still open.
    QTimer::singleShot(0, &dialog, [&] { dialog.EndForQuit(); });
    question.exec();
    questionClosed = true;
    return ui::IDNO;
  });
  // The click opens the stop question, and the answer callback above takes over from there.
  QTimer::singleShot(20, &dialog, [&] { dialog.findChild<QPushButton*>("ctl2")->click(); });
  Run(dialog);
  EXPECT_TRUE(questionClosed);
  EXPECT_GE(session_.stoppedAt, 0);  // ended by the stop, not by giving up
  EXPECT_TRUE(dialog.stopped);
}

TEST_F(ProgressDialogTest, AStopAnswerGivenAfterTheWorkEndedIsDropped) {
  // Keeping the worker in its login lets the question open while the work is still running.
  session_.holdLogin = true;
  CDlgFolderProgress dialog;
  service_.AnswerMessage([&](const ui::MessageRequest& asked) {
    EXPECT_EQ(asked.text, "Are you sure you want to stop the getting folder process.");
    // The work ends while the question is open; its end is handled before the user answers.
    session_.holdLogin = false;
    while (dialog.result() != QDialog::Accepted) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ui::IDYES;
  });
  QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>("ctl2")->click(); });
  Run(dialog);
  // The scripted answer was used, yet the flag is back at run: the late Yes stopped nothing.
  EXPECT_EQ(service_.unusedAnswers(), 0);
  EXPECT_EQ(session_.stopFlag(), kRunStateRun);
}

TEST_F(ProgressDialogTest, AWorkerDoesNotUseASessionBusyWithAnotherRequest) {
  // The test holds the lock; both dialogs still end with OK, as Run expects, but neither calls the
  // session.
  auto busy = session_.TryLockGroupWise();
  ASSERT_TRUE(busy.owns_lock());
  CDlgFolderProgress folders;
  Run(folders);
  EXPECT_TRUE(session_.calls.isEmpty());
  session_.items = 3;
  CDlgItemProgress items;
  Run(items);
  EXPECT_TRUE(session_.listedPath.isEmpty());
}

}  // namespace
}  // namespace reader

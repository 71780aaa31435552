/*
 * Drives CWellheadDlg in this process over a FakeSession, with message boxes answered by the
 * scripted dialog service the fixture installs. Requests go straight to OnCopyData. Timers act on
 * whichever modal dialog is active, so a test can block inside DoModal or a click while the timer
 * clicks OK or accepts. The fake session records the calls it gets, and the tests compare that
 * list with the expected order.
 */
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/scripted_dialog_service.h"
#include "platform/win/messages.h"
#include "reader/ui/about_dlg.h"
#include "reader/ui/dlg_add_groupwise.h"
#include "reader/ui/tests/fake_session.h"
#include "reader/ui/wellhead_app.h"
#include "reader/ui/wellhead_dlg.h"

namespace reader {
namespace {

// Notes when a holder gives the object up.
class Released : public com::DispatchObject {
 public:
  explicit Released(QStringList& calls) : calls_(calls) {}
  com::Variant Invoke(com::DispId, com::CallKind, const std::vector<com::Variant>&) override { return {}; }
  // The quit test expects this entry right after the stopped listing, so the release must follow
  // the stop.
  void OnRelease() override { calls_.append("released"); }

 private:
  QStringList& calls_;
};

class MainDialogTest : public ::testing::Test {
 protected:
  // service_ is declared before script_, so it exists when script_ installs it. session_ keeps a
  // raw pointer to the fake whose ownership then moves into dialog_.
  MainDialogTest() : script_(service_) {
    auto fake = std::make_unique<testing::FakeSession>(dir_.path());
    session_ = fake.get();
    dialog_ = std::make_unique<CWellheadDlg>(std::move(fake));
  }
  qintptr Send(int code, const QByteArray& payload) {
    return dialog_->OnCopyData({static_cast<quint64>(code), static_cast<quint32>(payload.size()), payload.constData()});
  }
  // Answers the login dialog with OK whenever it is open.
  void ConfirmLoginDialogs() {
    connect_ = QObject::connect(&answerer_, &QTimer::timeout, [] {
      if (auto* login = qobject_cast<CDlgAddGroupWise*>(QApplication::activeModalWidget()))
        login->findChild<QPushButton*>("ctl1")->click();
    });
    // Polls every 10 ms and clicks the login dialog's OK button (ctl1) whenever that dialog is the
    // active modal widget.
    answerer_.start(10);
  }

  QTemporaryDir dir_;
  ui::ScriptedDialogService service_;
  ui::ScopedDialogService script_;
  testing::FakeSession* session_;
  std::unique_ptr<CWellheadDlg> dialog_;
  QTimer answerer_;
  QMetaObject::Connection connect_;
};

TEST_F(MainDialogTest, NeverShowsAndOkOrCancelNeverEndIt) {
  dialog_->show();
  dialog_->setVisible(true);
  EXPECT_FALSE(dialog_->isVisible());
  dialog_->accept();
  dialog_->reject();
  EXPECT_EQ(dialog_->result(), 0);
}

TEST_F(MainDialogTest, AQuitDuringAListingStopsItWaitsAndThenReleases) {
  session_->currentMessage.AttachDispatch(std::make_shared<Released>(session_->calls));
  ST_GW_LISTFOLDER_MSG list{};
  WriteSlot(list.folderPath, "Mailbox<<GWTAG>>Inbox");
  // The zero-delay shot fires only once DoModal's loop runs. The quit 100 ms later arrives while
  // the listing still runs, as the expected stopped call shows.
  QTimer::singleShot(0, [&] { Send(RDM_LISTFOLDER, PayloadBytes(list)); });
  QTimer::singleShot(100, [&] { Send(RDM_QUIT, PayloadBytes(ST_GW_INT_MSG{0})); });
  EXPECT_EQ(dialog_->DoModal(), ui::IDOK);
  EXPECT_EQ(session_->calls, QStringList({"FillAllItems stopped Mailbox<<GWTAG>>Inbox", "released"}));
  EXPECT_TRUE(session_->currentMessage.IsEmpty());
}

TEST_F(MainDialogTest, LocalLoginSendsNoTreeAndShowsItsFailureUnderTheDialog) {
  session_->loginError = "GroupWise account is already logged in into your system somewhere else. Please close that first.";
  QString ownerClass;
  service_.AnswerMessage([&](const ui::MessageRequest& shown) {
    if (shown.owner) ownerClass = shown.owner->metaObject()->className();
    return ui::IDOK;
  });
  ConfirmLoginDialogs();
  dialog_->findChild<QPushButton*>("ctl1000")->click();

  EXPECT_EQ(session_->calls, QStringList({"DefaultLogin 0"}));
  ASSERT_EQ(service_.messages().size(), 1);
  EXPECT_EQ(service_.messages()[0].text, session_->loginError);
  EXPECT_EQ(service_.messages()[0].caption, "");  // no login request has named Tidemark yet
  // The button ctl1000 runs the local login. Its failure box is owned by the progress dialog that
  // was open. Afterwards the current dialog is none again and the main window is the main dialog.
  EXPECT_EQ(ownerClass, "reader::CDlgFolderProgress");
  EXPECT_EQ(theApp.currentDialog(), nullptr);
  EXPECT_EQ(theApp.mainWindow(), dialog_.get());
}

TEST_F(MainDialogTest, TheAboutCommandShowsTheAboutBoxAndOtherCommandsNothing) {
  int aboutBoxes = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
      ++aboutBoxes;
      about->accept();
    }
  });
  closer.start(10);
  constexpr quint32 kSysCommand = 0x0112;
  // OnSysCommand masks off the low four bits. 0xF060 stays 0xF060, which is not the about command
  // 0x10, so nothing opens. 0x13 becomes 0x10, and the about box opens once.
  win::SendMessage(dialog_->readerWindow(), kSysCommand, 0xF060, 0);
  EXPECT_EQ(aboutBoxes, 0);
  win::SendMessage(dialog_->readerWindow(), kSysCommand, 0x13, 0);
  EXPECT_EQ(aboutBoxes, 1);
}

}  // namespace
}  // namespace reader

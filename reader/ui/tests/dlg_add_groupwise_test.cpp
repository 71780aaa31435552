/*
 * Drives the GroupWise login dialog through its child controls, which are found by the object name
 * "ctl" followed by a numeric id. A scripted dialog service records message boxes and answers the
 * folder picker. The fixture sets the application title, which the tests expect as the message
 * caption, and makes the dialog current for the duration of each test. The tests cover which
 * controls each mode enables, the order of OK's field checks, trimming of the fields handed over,
 * the password moving into the request, the browse buttons, and Enter and Escape.
 */
#include "reader/ui/dlg_add_groupwise.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/scripted_dialog_service.h"
#include "reader/ui/wellhead_app.h"

namespace reader {
namespace {

class LoginDialogTest : public ::testing::Test {
 protected:
  // script_ installs service_ for the fixture's lifetime; service_ is declared first, so it
  // outlives script_.
  LoginDialogTest() : script_(service_) {
    theApp.SetAppTitle("Tidemark - GroupWise to PST");
    theApp.setCurrentDialog(&dialog_);
  }
  ~LoginDialogTest() override { theApp.setCurrentDialog(nullptr); }

  // Uses EXPECT rather than ASSERT so the function can still return a value; a control that is not
  // found is recorded with its id and comes back null.
  template <typename Control = QWidget>
  Control* Ctl(int id) {
    auto* control = dialog_.findChild<Control*>(QStringLiteral("ctl%1").arg(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  void ChooseMode(int radioId) { Ctl<QRadioButton>(radioId)->click(); }
  void Type(int editId, const QString& text) { Ctl<QLineEdit>(editId)->setText(text); }
  // Id 1 names the OK button.
  void PressOk() { Ctl<QPushButton>(1)->click(); }

  ui::ScriptedDialogService service_;
  ui::ScopedDialogService script_;
  CDlgAddGroupWise dialog_;
};

TEST_F(LoginDialogTest, EachModeChecksItsRadioAndEnablesOnlyItsControls) {
  const QList<int> radios = {1069, 1070, 1071, 1056, 1057};
  // Every control that some mode enables; each case expects exactly its own list to be enabled and
  // all the others disabled.
  const QList<int> modeControls = {1072, 1073, 1074, 1075, 1076, 1077, 1078, 1061,
                                   1062, 1063, 1064, 1065, 1066, 1067, 1068};
  // Cases run in order on a single dialog, so each one also checks what leaving the previous mode
  // undoes: Online's nine controls go off when Caching enables its six.
  struct Case {
    int radio;
    int mode;
    QList<int> enabled;
  } cases[] = {
      {1070, kModeOnline, {1072, 1061, 1065, 1062, 1066, 1063, 1067, 1064, 1068}},
      {1071, kModeCachingMailbox, {1073, 1074, 1061, 1065, 1062, 1066}},
      {1056, kModeRemoteMailbox, {1075, 1076, 1062, 1066}},
      {1057, kModeOnlineMultiple, {1077, 1078}},
      {1069, kModeDefault, {}},
      // Clicking the radio already checked keeps it checked.
      {1069, kModeDefault, {}},
  };
  // Checks that exactly checkedRadio is on and that every mode control is enabled exactly when it
  // is in the list; caseRadio tags each failure.
  auto expectState = [&](int checkedRadio, const QList<int>& enabled, int caseRadio) {
    for (int radio : radios)
      EXPECT_EQ(Ctl<QRadioButton>(radio)->isChecked(), radio == checkedRadio) << caseRadio << " radio " << radio;
    for (int id : modeControls) EXPECT_EQ(Ctl(id)->isEnabled(), enabled.contains(id)) << caseRadio << " ctl " << id;
  };
  expectState(1069, {}, 0);  // a new dialog starts in Default
  for (const Case& c : cases) {
    ChooseMode(c.radio);
    EXPECT_EQ(dialog_.mode, c.mode);
    expectState(c.radio, c.enabled, c.radio);
  }
  // Online Multiple's radio and its two controls stay hidden, although clicking the radio in code
  // still selects the mode.
  EXPECT_TRUE(Ctl(1057)->isHidden());
  EXPECT_TRUE(Ctl(1077)->isHidden());
  EXPECT_TRUE(Ctl(1078)->isHidden());
  // The password field masks its text.
  EXPECT_EQ(Ctl<QLineEdit>(1066)->echoMode(), QLineEdit::Password);
}

TEST_F(LoginDialogTest, OkChecksTheModesFieldsInOrder) {
  struct Case {
    int radio;
    QList<std::pair<int, QString>> typed;  // edit id, text
    QString message;                       // empty: the dialog closes with OK
  } cases[] = {
      {1069, {}, ""},
      {1070, {{1065, "   \t"}, {1066, "pw"}, {1067, "gw.example"}, {1068, "1677"}}, "User name must be required"},
      {1070, {{1065, "u"}, {1067, "gw.example"}, {1068, "1677"}}, "User password must be required"},
      {1070, {{1065, "u"}, {1066, "pw"}, {1068, "1677"}}, "User server address must be required"},
      {1070, {{1065, "u"}, {1066, "pw"}, {1067, "gw.example"}}, "User port no. must be required"},
      {1070, {{1065, "u"}, {1066, "pw"}, {1067, "gw.example"}, {1068, "abc"}}, ""},
      {1071, {{1066, "pw"}, {1073, "/cache"}}, "User name must be required"},
      {1071, {{1065, "u"}, {1073, "/cache"}}, "User password must be required"},
      {1071, {{1065, "u"}, {1066, "pw"}}, "User mailbox path must be required"},
      {1071, {{1065, "u"}, {1066, "pw"}, {1073, "/cache"}}, ""},
      {1056, {}, "User password must be required"},
      {1056, {{1066, "pw"}}, "MailBox path must be required"},
      {1056, {{1066, "pw"}, {1075, "/remote"}}, ""},
      {1057, {}, "File path must be required"},
      {1057, {{1077, "/file"}}, ""},
  };
  int row = 0;
  for (const Case& c : cases) {
    // Each row gets a fresh service and dialog, so messages from earlier rows do not count towards
    // the single message a row expects.
    ui::ScriptedDialogService caseService;
    ui::ScopedDialogService useCase(caseService);
    CDlgAddGroupWise dialog;
    theApp.setCurrentDialog(&dialog);
    // Shown so that isVisible can tell a dialog kept open by a failed check from one that closed
    // with OK.
    dialog.show();
    dialog.findChild<QRadioButton*>(QStringLiteral("ctl%1").arg(c.radio))->click();
    for (const auto& [id, text] : c.typed) dialog.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id))->setText(text);
    dialog.findChild<QPushButton*>("ctl1")->click();

    // Only the first missing field is reported. A user name of only whitespace counts as missing,
    // and a non-numeric port such as "abc" passes.
    if (c.message.isEmpty()) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << row;
      EXPECT_TRUE(caseService.messages().isEmpty()) << row;
    } else {
      EXPECT_TRUE(dialog.isVisible()) << row;
      ASSERT_EQ(caseService.messages().size(), 1) << row;
      const ui::MessageRequest shown = caseService.messages()[0];
      EXPECT_EQ(shown.text, c.message) << row;
      EXPECT_EQ(shown.caption, "Tidemark - GroupWise to PST");
      EXPECT_EQ(shown.buttons, ui::MessageButtons::Ok);
      EXPECT_EQ(shown.owner.data(), &dialog);
    }
    ++row;
  }
}

TEST_F(LoginDialogTest, FieldsAreHandedOverTrimmedWithTheProxyFlagOfAnyMode) {
  dialog_.show();
  ChooseMode(1070);
  // The proxy box is checked in Online and stays checked while disabled after the switch to
  // Caching, so includeProxy is 1 even for a mode that does not use it.
  Ctl<QCheckBox>(1072)->setChecked(true);
  Type(1065, "  jsmith ");
  Type(1066, " pass word\t");
  Type(1067, "gw.example ");
  Type(1068, " 1677");
  ChooseMode(1071);
  EXPECT_FALSE(Ctl(1072)->isEnabled());
  EXPECT_TRUE(Ctl<QCheckBox>(1072)->isChecked());
  // Switching modes keeps what was typed.
  EXPECT_EQ(Ctl<QLineEdit>(1067)->text(), "gw.example ");
  Type(1073, "\n/home/j/cache ");
  PressOk();

  ASSERT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.mode, kModeCachingMailbox);
  EXPECT_EQ(dialog_.includeProxy, 1);
  // Every field comes back without surrounding spaces, tabs or newlines, while the space inside
  // the password stays.
  EXPECT_EQ(dialog_.userId, "jsmith");
  EXPECT_EQ(dialog_.password, "pass word");
  EXPECT_EQ(dialog_.serverAddress, "gw.example");
  EXPECT_EQ(dialog_.port, "1677");
  EXPECT_EQ(dialog_.cachingMailboxPath, "/home/j/cache");
  // After OK the password field itself shows the trimmed text.
  EXPECT_EQ(Ctl<QLineEdit>(1066)->text(), "pass word");
}

// The request holds the password's only copy: neither the dialog nor its field keeps one.
TEST_F(LoginDialogTest, TheRequestTakesThePasswordAwayFromTheDialog) {
  dialog_.show();
  ChooseMode(1070);
  Type(1065, "jsmith");
  Type(1066, "secret");
  Type(1067, "gw.example");
  Type(1068, "1677");
  PressOk();
  ASSERT_EQ(dialog_.result(), QDialog::Accepted);

  // TakeRequest's argument becomes the request's sendTree; 10 stands for any non-zero value.
  const LoginRequest request = dialog_.TakeRequest(10);
  EXPECT_EQ(request.mode, kModeOnline);
  EXPECT_EQ(request.sendTree, 10);
  EXPECT_EQ(request.userId, "jsmith");
  EXPECT_EQ(request.password, "secret");
  EXPECT_EQ(request.serverAddress, "gw.example");
  EXPECT_EQ(request.port, "1677");
  EXPECT_TRUE(dialog_.password.isEmpty());
  EXPECT_TRUE(Ctl<QLineEdit>(1066)->text().isEmpty());
  // isDetached shows that the request's password shares its data with no other QString, so wiping
  // it clears the only copy.
  EXPECT_TRUE(request.password.isDetached());
}

TEST_F(LoginDialogTest, BrowseFillsItsPathAndACancelledPickerChangesNothing) {
  dialog_.show();
  ChooseMode(1071);
  Type(1065, "typed");
  // AnswerFolder sets what the next folder picker returns; std::nullopt plays a cancelled picker.
  service_.AnswerFolder(QStringLiteral("/mail/cache"));
  Ctl<QPushButton>(1074)->click();
  EXPECT_EQ(Ctl<QLineEdit>(1073)->text(), "/mail/cache");
  EXPECT_EQ(dialog_.cachingMailboxPath, "/mail/cache");
  // Browsing fills only its own path field.
  EXPECT_EQ(Ctl<QLineEdit>(1065)->text(), "typed");

  service_.AnswerFolder(std::nullopt);
  Ctl<QPushButton>(1074)->click();
  EXPECT_EQ(Ctl<QLineEdit>(1073)->text(), "/mail/cache");

  ChooseMode(1056);
  service_.AnswerFolder(QStringLiteral("/mail/remote"));
  Ctl<QPushButton>(1076)->click();
  EXPECT_EQ(dialog_.remoteMailboxPath, "/mail/remote");
  EXPECT_EQ(dialog_.cachingMailboxPath, "/mail/cache");

  // Three pickers were opened, the cancelled one included; the title and owner are checked on the
  // first.
  ASSERT_EQ(service_.folderRequests().size(), 3);
  EXPECT_EQ(service_.folderRequests()[0].title, "Please Select The Folder");
  EXPECT_EQ(service_.folderRequests()[0].owner.data(), &dialog_);
}

TEST_F(LoginDialogTest, EscapeCancelsWithoutChecksAndEnterChecks) {
  ChooseMode(1070);
  // singleShot(0) delays the keys until DoModal's event loop is running, so Return and Escape
  // reach the modal dialog.
  QTimer::singleShot(0, &dialog_, [this] {
    QTest::keyClick(Ctl(1065), Qt::Key_Return);  // OK's checks: the user ID is missing
    QTest::keyClick(Ctl(1065), Qt::Key_Escape);
  });
  // Return failed the checks and left the dialog open; Escape then closes it with IDCANCEL after
  // exactly one message.
  EXPECT_EQ(dialog_.DoModal(), ui::IDCANCEL);
  ASSERT_EQ(service_.messages().size(), 1);
  EXPECT_EQ(service_.messages()[0].text, "User name must be required");

  CDlgAddGroupWise fresh;
  // A new dialog is in Default mode, which has no fields to check, so Return alone accepts it.
  QTimer::singleShot(0, &fresh, [&fresh] { QTest::keyClick(&fresh, Qt::Key_Return); });
  EXPECT_EQ(fresh.DoModal(), ui::IDOK);
}

}  // namespace
}  // namespace reader

#include <QApplication>
#include <QDialog>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

#include "platform/ui/dialog_service.h"
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/window_placement.h"

namespace ui {
namespace {

TEST(DialogService, ScopedServiceIsUsedAndTheEarlierOneComesBack) {
  ScriptedDialogService outer, inner;
  {
    ScopedDialogService useOuter(outer);
    {
      ScopedDialogService useInner(inner);
      Dialogs().MessageBox({nullptr, "inner", "", MessageButtons::Ok});
    }
    Dialogs().MessageBox({nullptr, "outer", "", MessageButtons::Ok});
  }
  ASSERT_EQ(inner.messages().size(), 1);
  EXPECT_EQ(inner.messages()[0].text, "inner");
  ASSERT_EQ(outer.messages().size(), 1);
  EXPECT_EQ(outer.messages()[0].text, "outer");
  EXPECT_NE(dynamic_cast<QtDialogService*>(&Dialogs()), nullptr);
}

TEST(ScriptedDialogService, AnswersInOrderThenRefuses) {
  ScriptedDialogService script;
  script.AnswerMessage(IDYES);
  script.AnswerMessage([](const MessageRequest& r) { return r.text == "second" ? IDOK : IDNO; });
  script.AnswerFolder(QStringLiteral("/picked"));
  script.AnswerFile(QStringLiteral("/file.pst"));

  EXPECT_EQ(script.MessageBox({nullptr, "first", "Confirmation", MessageButtons::YesNo}), IDYES);
  EXPECT_EQ(script.MessageBox({nullptr, "second", "", MessageButtons::Ok}), IDOK);
  struct Case {
    MessageButtons buttons;
    int refusal;
  } refusals[] = {{MessageButtons::Ok, IDOK},
                  {MessageButtons::YesNo, IDNO},
                  {MessageButtons::OkCancel, IDCANCEL},
                  {MessageButtons::YesNoCancel, IDCANCEL}};
  for (const auto& c : refusals) EXPECT_EQ(script.MessageBox({nullptr, "late", "", c.buttons}), c.refusal);

  EXPECT_EQ(script.BrowseForFolder({nullptr, "Please Select The Folder", true}), QStringLiteral("/picked"));
  EXPECT_EQ(script.BrowseForFolder({nullptr, "again", false}), std::nullopt);
  EXPECT_EQ(script.ChooseFile({nullptr, FileMode::Save, "Save", "", ""}), QStringLiteral("/file.pst"));
  EXPECT_EQ(script.ChooseFile({nullptr, FileMode::Open, "Open", "", ""}), std::nullopt);

  ASSERT_EQ(script.messages().size(), 6);
  EXPECT_EQ(script.messages()[0].caption, "Confirmation");
  ASSERT_EQ(script.folderRequests().size(), 2);
  EXPECT_TRUE(script.folderRequests()[0].includeFiles);
  EXPECT_EQ(script.fileRequests().size(), 2);
  EXPECT_EQ(script.unusedAnswers(), 0);
}

// A worker's question must be shown by the GUI thread, with the owner, caption and buttons it
// asked for, and the worker must get the user's answer.
TEST(QtDialogService, WorkerQuestionRunsOnTheGuiThread) {
  QCoreApplication& app = *QCoreApplication::instance();
  QWidget owner;
  QThread* shownOn = nullptr;
  QString caption;
  bool ownedByOwner = false;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shownOn = QThread::currentThread();
    caption = box->windowTitle();
    ownedByOwner = box->parentWidget() == &owner;
    box->button(QMessageBox::Yes)->click();
  });
  clicker.start(10);

  QtDialogService service;
  int answer = 0;
  bool done = false;
  std::thread worker([&] {
    answer = service.MessageBox({&owner, "Stop?", "Confirmation", MessageButtons::YesNo});
    QMetaObject::invokeMethod(&app, [&] { done = true; }, Qt::QueuedConnection);
  });
  while (!done) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  worker.join();

  EXPECT_EQ(answer, IDYES);
  EXPECT_EQ(shownOn, app.thread());
  EXPECT_EQ(caption, "Confirmation");
  EXPECT_TRUE(ownedByOwner);
}

// The password question of a worker: shown by the GUI thread, owned by the window whose native id
// it names, masked; the worker gets what was typed, or nothing when it was cancelled.
// A short text makes a narrow box; its caption, shown in the title bar beside the bar's icon and
// buttons, must still fit.
TEST(QtDialogService, MessageBoxIsWideEnoughForItsCaption) {
  int shownWidth = 0;
  int captionWidth = 0;
  int titleBar = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shownWidth = box->width();
    QFont bold = box->font();
    bold.setBold(true);
    captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
    titleBar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
    box->button(QMessageBox::Ok)->click();
  });
  closer.start(10);
  QtDialogService service;
  service.MessageBox({nullptr, "Done.", "Kelvara Tidemark - Export Multiple Mailbox in Live Exchange", MessageButtons::Ok});
  ASSERT_GT(captionWidth, 0);
  EXPECT_GE(shownWidth, captionWidth + 4 * titleBar);
}

// A message box that names no owner (the application's own messages) belongs to the window the
// user works in and opens over it, not in the screen's middle: the active window, else (where
// nothing hands out the focus) the program's main window. A disabled window (the main window
// while a wizard runs, say) would disable the box with it, so the box keeps no owner then.
TEST(QtDialogService, MessageBoxWithoutAnOwnerOpensOverTheWindowInUse) {
  enum class Window { Active, MainWindowNoneActive, DisabledActive };
  for (const Window kind : {Window::Active, Window::MainWindowNoneActive, Window::DisabledActive}) {
    SCOPED_TRACE(static_cast<int>(kind));
    QWidget window;
    const QRect room = window.screen()->availableGeometry();
    window.setGeometry(room.left() + 10, room.top() + 10, room.width() * 2 / 3, room.height() * 2 / 3);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (kind == Window::MainWindowNoneActive) {
      SetMainWindow(&window);
      QApplication::setActiveWindow(nullptr);
    } else {
      QApplication::setActiveWindow(&window);
    }
    window.setEnabled(kind != Window::DisabledActive);
    QWidget* owner = nullptr;
    bool boxEnabled = false;
    QPoint offCentre;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      owner = box->parentWidget();
      boxEnabled = box->isEnabled();
      offCentre = box->frameGeometry().center() - window.frameGeometry().center();
      box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    QtDialogService().MessageBox({nullptr, "Done.", "Kelvara Tidemark", MessageButtons::Ok});
    EXPECT_TRUE(boxEnabled);
    if (kind == Window::DisabledActive) {
      EXPECT_EQ(owner, nullptr);
    } else {
      EXPECT_EQ(owner, &window);
      // Centred as dialogs are, which leaves room for a title bar above.
      EXPECT_LE(offCentre.manhattanLength(), 60) << offCentre.x() << ", " << offCentre.y();
    }
  }
}

// The picker lists a folder in the background, and completes in it only once it has listed it:
// waits until it has listed that many entries there.
bool WaitUntilListed(QFileDialog& picker, const QString& folder, int entries) {
  auto* model = picker.findChild<QFileSystemModel*>();
  return model && QTest::qWaitFor([&] { return model->rowCount(model->index(folder)) == entries; }, 5000);
}

// The picker's default button: "Choose".
QPushButton* AcceptButton(QFileDialog& picker) {
  for (QPushButton* button : picker.findChildren<QPushButton*>())
    if (button->isDefault()) return button;
  return nullptr;
}

// The folder picker takes the path typed into its field at the first press of its accept button,
// or of Enter: no list of completions is left open to swallow that press (on a screen the list
// holds the pointer, and a press outside it only closes it).
TEST(QtDialogService, FolderPickerTakesTheTypedPathAtTheFirstPress) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  for (const char* folder : {"demo/caching", "demo/cached", "demo/remote"}) ASSERT_TRUE(QDir(root.path()).mkpath(folder));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root.path()));
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "the accept button");
    QString completed;
    bool listOpen = true;
    QString acceptText;
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
      auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(picker, nullptr);
      auto* field = qobject_cast<QLineEdit*>(picker->focusWidget());
      ASSERT_NE(field, nullptr);
      QTest::keyClicks(field, QStringLiteral("demo/"));
      if (!WaitUntilListed(*picker, QDir(root.path()).filePath("demo"), 3)) {
        ADD_FAILURE() << "the picker did not list demo";
        picker->reject();
        return;
      }
      QTest::keyClicks(field, QStringLiteral("cach"));
      QCoreApplication::sendPostedEvents();
      completed = field->text();
      listOpen = QApplication::activePopupWidget() != nullptr;
      QTest::keyClicks(field, QStringLiteral("ing"));
      QPushButton* accept = AcceptButton(*picker);
      ASSERT_NE(accept, nullptr);
      acceptText = accept->text();
      if (enter)
        QTest::keyClick(field, Qt::Key_Return);
      else
        QTest::mouseClick(accept, Qt::LeftButton);
      // The press ends the picker at once, or not at all.
      stayedOpen = picker->isVisible();
      if (stayedOpen) picker->reject();
    });
    const std::optional<QString> picked = QtDialogService().BrowseForFolder({nullptr, "Please Select The Folder", false});
    EXPECT_EQ(acceptText, "&Choose");
    EXPECT_FALSE(listOpen);
    EXPECT_TRUE(completed.startsWith("demo/cach")) << completed.toStdString();
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(picked.value_or(QString()), QDir(root.path()).filePath("demo/caching"));
  }
  QDir::setCurrent(before);
}

// The picker proposes the rest of a folder's name in place, selected. The accept button and
// Enter take what the field shows: what the user typed while the proposal is still selected, the
// proposal once the user has let go of its selection in the field (End, Left, a click at the
// field's end). The same in the login's picker and in the PST target's.
TEST(QtDialogService, FolderPickerTakesWhatItsFieldShows) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  for (const char* folder : {"x/pstout", "x/pstout2", "x/pstout3", "x/pstout4"})
    ASSERT_TRUE(QDir(root.path()).mkpath(folder));
  const QString folder = QDir(root.path()).filePath("x");
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root.path()));
  enum class Move { None, End, Left, ClickAtTheEnd };
  enum class Press { Accept, Enter };
  const struct {
    const char* name;
    Move move;
    Press press;
    bool takesProposal;
  } cases[] = {
      {"the accept button", Move::None, Press::Accept, false},
      {"Enter", Move::None, Press::Enter, false},
      {"End, then Enter", Move::End, Press::Enter, true},
      {"Left, then the accept button", Move::Left, Press::Accept, true},
      {"Left, then Enter", Move::Left, Press::Enter, true},
      {"a click at the end, then the accept button", Move::ClickAtTheEnd, Press::Accept, true},
      {"a click at the end, then Enter", Move::ClickAtTheEnd, Press::Enter, true},
  };
  for (const char* title : {"Please Select The Folder", "Select The Target Folder"}) {
    SCOPED_TRACE(title);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const QString typed = QStringLiteral("x/pstout");
      QString proposed, shownAtPress;
      bool selectedAtPress = true;
      QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        auto* field = qobject_cast<QLineEdit*>(picker->focusWidget());
        ASSERT_NE(field, nullptr);
        // A picker opens where the last one was left.
        picker->setDirectory(root.path());
        QTest::keyClicks(field, QStringLiteral("x/"));
        if (!WaitUntilListed(*picker, folder, 4)) {
          ADD_FAILURE() << "the picker did not list " << folder.toStdString();
          picker->reject();
          return;
        }
        QTest::keyClicks(field, QStringLiteral("pstout"));
        // The completer proposes the first name that goes on from the typed text, in the order
        // the file system lists them; where that is the typed name itself, it is made to propose
        // pstout4, as where the file system lists it first.
        if (!field->hasSelectedText()) emit field->completer()->highlighted(QStringLiteral("x/pstout4/"));
        // The picker notes the proposal once the field has put it in.
        QCoreApplication::sendPostedEvents();
        proposed = field->selectedText();
        QPushButton* accept = AcceptButton(*picker);
        // The button is enabled once the picker has looked the proposed folder up.
        if (!accept || !QTest::qWaitFor([&] { return accept->isEnabled(); }, 5000)) {
          ADD_FAILURE() << "no enabled accept button";
          picker->reject();
          return;
        }
        switch (c.move) {
          case Move::None: break;
          case Move::End: QTest::keyClick(field, Qt::Key_End); break;
          case Move::Left: QTest::keyClick(field, Qt::Key_Left); break;
          case Move::ClickAtTheEnd:
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
            break;
        }
        shownAtPress = field->text();
        selectedAtPress = field->hasSelectedText();
        if (c.press == Press::Accept)
          QTest::mouseClick(accept, Qt::LeftButton);
        else
          QTest::keyClick(field, Qt::Key_Return);
        if (picker->isVisible()) picker->reject();
      });
      const std::optional<QString> picked = QtDialogService().BrowseForFolder({nullptr, title, false});
      ASSERT_EQ(proposed.toStdString(), "4/") << "the proposal shown";
      EXPECT_EQ(shownAtPress.toStdString(), "x/pstout4/");
      EXPECT_EQ(selectedAtPress, c.move == Move::None);
      EXPECT_EQ(picked.value_or(QString()).toStdString(),
                QDir::cleanPath(QDir(root.path()).filePath(c.takesProposal ? shownAtPress : typed)).toStdString());
    }
  }  QDir::setCurrent(before);
}

TEST(QtDialogService, PasswordQuestionIsMaskedAndBelongsToTheNamedWindow) {
  QCoreApplication& app = *QCoreApplication::instance();
  QWidget owner;
  struct Case {
    const char* what;
    bool confirm;
    bool given;
    QString password;
  } cases[] = {{"confirmed", true, true, "s3cret"}, {"cancelled", false, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString label;
    bool masked = false;
    bool ownedByOwner = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      label = dialog->labelText();
      masked = dialog->textEchoMode() == QLineEdit::Password;
      ownedByOwner = dialog->parentWidget() == &owner;
      dialog->setTextValue("s3cret");
      if (c.confirm) dialog->accept();
      else dialog->reject();
    });
    typist.start(10);

    QtDialogService service;
    QString password;
    bool given = !c.given;
    bool done = false;
    std::thread worker([&] {
      given = service.AskPassword({owner.winId(), "Personal Folders Password", "Type the password"}, password);
      QMetaObject::invokeMethod(&app, [&] { done = true; }, Qt::QueuedConnection);
    });
    while (!done) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();

    EXPECT_EQ(given, c.given);
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(label, "Type the password");
    EXPECT_TRUE(masked);
    EXPECT_TRUE(ownedByOwner);
  }
}

// A new profile's settings question: shown by the GUI thread, owned by the named window, with the
// proposed settings in its fields and the reason the last answer was refused; the worker gets the
// fields as confirmed, or nothing when the question was cancelled.
TEST(QtDialogService, ExchangeSettingsQuestionShowsTheProposalAndTheProblem) {
  QCoreApplication& app = *QCoreApplication::instance();
  QWidget owner;
  struct Case {
    const char* what;
    bool confirm;
    std::optional<ExchangeSettings> answer;
  } cases[] = {{"confirmed", true, ExchangeSettings{"EXCH02", "carol"}}, {"cancelled", false, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString shownServer, shownMailbox, shownProblem;
    bool ownedByOwner = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* server = dialog->findChild<QLineEdit*>("server");
      auto* mailbox = dialog->findChild<QLineEdit*>("mailbox");
      auto* problem = dialog->findChild<QLabel*>("problem");
      if (!server || !mailbox || !problem) {
        dialog->reject();
        return;
      }
      shownServer = server->text();
      shownMailbox = mailbox->text();
      shownProblem = problem->text();
      ownedByOwner = dialog->parentWidget() == &owner;
      server->setText(" EXCH02 ");
      mailbox->setText("carol");
      if (c.confirm) dialog->accept();
      else dialog->reject();
    });
    typist.start(10);

    QtDialogService service;
    std::optional<ExchangeSettings> answer;
    bool done = false;
    std::thread worker([&] {
      answer = service.AskExchangeSettings(
          {owner.winId(), "Exchange Settings", "Mailbox of the profile", {"EXCH01", "bob"}, "No such mailbox."});
      QMetaObject::invokeMethod(&app, [&] { done = true; }, Qt::QueuedConnection);
    });
    while (!done) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();

    EXPECT_EQ(shownServer, "EXCH01");
    EXPECT_EQ(shownMailbox, "bob");
    EXPECT_EQ(shownProblem, "No such mailbox.");
    EXPECT_TRUE(ownedByOwner);
    ASSERT_EQ(answer.has_value(), c.answer.has_value());
    if (answer) {
      EXPECT_EQ(answer->server, c.answer->server);
      EXPECT_EQ(answer->mailbox, c.answer->mailbox);
    }
  }
}

TEST(ScriptedDialogService, ExchangeSettingsAnswersInOrderThenRefuses) {
  ScriptedDialogService script;
  script.AnswerExchangeSettings(ExchangeSettings{"EXCH01", "alice"});
  script.AnswerExchangeSettings(std::nullopt);
  EXPECT_EQ(script.AskExchangeSettings({0, "first", "", {}, {}})->mailbox, "alice");
  EXPECT_FALSE(script.AskExchangeSettings({0, "second", "", {}, {}}));
  EXPECT_FALSE(script.AskExchangeSettings({0, "third", "", {}, {}}));
  ASSERT_EQ(script.exchangeSettingsRequests().size(), 3);
  EXPECT_EQ(script.exchangeSettingsRequests()[2].caption, "third");
  EXPECT_EQ(script.unusedAnswers(), 0);
}

}  // namespace
}  // namespace ui

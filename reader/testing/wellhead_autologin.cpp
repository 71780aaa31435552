// Wellhead for the tests of other modules: the real program over the GroupWise stand-in, started
// as Tidemark starts it, with nobody at the screen. Its login dialog is confirmed as soon as it
// opens, with the mode it opens in (the default login), or, when WELLHEAD_AUTOLOGIN_PROXY_USER
// names a user of the demo post office, online as that user with the mailboxes the user may open
// as a proxy, so that a test gets more than one account as a user would; its message boxes get
// the script's
// refusing answer and are noted one per line in the file WELLHEAD_AUTOLOGIN_MESSAGES names. Its
// process ID goes into the file WELLHEAD_AUTOLOGIN_PROCESSES names, so that a test can end a
// Wellhead that did not end by itself. With WELLHEAD_AUTOLOGIN_HOLD_STOP_QUESTION set, the first
// progress dialog asks its stop question while it runs, as a user who presses Stop, and the
// question waits for an answer nobody gives: it stays open until something closes it.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include "model/helpers/single_instance_guard.h"
#include "platform/groupwise/register.h"
#include "platform/ui/scripted_dialog_service.h"
#include "reader/session/freed_memory.h"
#include "reader/session/gw_session.h"
#include "reader/testing/message_lines.h"
#include "reader/ui/dlg_add_groupwise.h"
#include "reader/ui/progress_dialog.h"
#include "reader/ui/wellhead_dlg.h"
#include "tools/postoffice/demo_mailbox.h"

namespace {

const bool kHoldStopQuestion = qEnvironmentVariableIsSet("WELLHEAD_AUTOLOGIN_HOLD_STOP_QUESTION");

class NotingDialogService : public ui::ScriptedDialogService {
 public:
  int MessageBox(const ui::MessageRequest& request) override {
    {
      QFile file(qEnvironmentVariable("WELLHEAD_AUTOLOGIN_MESSAGES"));
      if (!file.fileName().isEmpty() && file.open(QIODevice::Append))
        file.write(reader::testing::EncodeMessageLine(request.text));
    }
    if (kHoldStopQuestion && request.buttons == ui::MessageButtons::YesNo) {
      // Open as a box is: a dialog of its owner's.
      QDialog question(request.owner.data());
      question.exec();
      return ui::IDNO;
    }
    return ScriptedDialogService::MessageBox(request);
  }
};

// Asks the first progress dialog to stop as its loop takes the first word of its worker (at the
// latest the end of the work), which waits until the question is over.
class StopAsker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MetaCall && !asked_)
      if (auto* progress = qobject_cast<reader::ProgressDialog*>(watched)) {
        asked_ = true;
        progress->reject();
      }
    return false;
  }

 private:
  bool asked_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  reader::KeepFreedMemoryForNextItems();
  QApplication app(argc, argv);
  QFile processes(qEnvironmentVariable("WELLHEAD_AUTOLOGIN_PROCESSES"));
  if (!processes.fileName().isEmpty() && processes.open(QIODevice::Append))
    processes.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
  processes.close();
  groupwise::Register();
  app.setQuitOnLastWindowClosed(false);
  CSingleInstanceGuard guard(QString::fromUtf16(kWellheadInstanceName));

  NotingDialogService boxes;
  ui::ScopedDialogService useScript(boxes);
  StopAsker stopAsker;
  if (kHoldStopQuestion) app.installEventFilter(&stopAsker);
  QTimer confirmer;
  const QString proxyUser = qEnvironmentVariable("WELLHEAD_AUTOLOGIN_PROXY_USER");
  QObject::connect(&confirmer, &QTimer::timeout, [&] {
    auto* login = qobject_cast<reader::CDlgAddGroupWise*>(QApplication::activeModalWidget());
    if (!login) return;
    if (!proxyUser.isEmpty()) {
      login->mode = reader::kModeOnline;
      login->includeProxy = 1;
      login->userId = proxyUser;
      login->password = QString::fromLatin1(postoffice::kDemoPassword);
      login->serverAddress = QString::fromLatin1(postoffice::kDemoAddress);
      login->port = QString::number(postoffice::kDemoPort);
      login->UpdateData(false);
      login->UpdateModeControls();
    }
    login->findChild<QPushButton*>(QStringLiteral("ctl1"))->click();
  });
  confirmer.start(20);

  reader::CWellheadDlg dialog(std::make_unique<reader::CQvGWSession>());
  dialog.DoModal();
  return 0;
}

// Wellhead as the process tests drive it: the real main dialog and request server over the
// small fake mailbox, with its login dialog answered by a script instead of a user. The first
// argument says what the login dialog gets: "cancel", or "ok" for the default login.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/scripted_dialog_service.h"
#include "reader/ui/dlg_add_groupwise.h"
#include "reader/ui/tests/fake_session.h"
#include "reader/ui/wellhead_dlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  const bool confirm = app.arguments().value(1) == "ok";

  ui::ScriptedDialogService boxes;
  ui::ScopedDialogService useScript(boxes);
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [confirm] {
    if (auto* login = qobject_cast<reader::CDlgAddGroupWise*>(QApplication::activeModalWidget())) {
      if (confirm)
        login->findChild<QPushButton*>("ctl1")->click();
      else
        login->reject();
    }
  });
  answerer.start(20);

  reader::CWellheadDlg dialog(std::make_unique<reader::testing::FakeSession>());
  dialog.DoModal();
  return 0;
}

// The real Wellhead over the post office that KELVARA_GW_CONFIG names, with its login dialog
// confirmed for the default login as a user would, and its message boxes answered by a script
// (each noted on standard error). Started by the bridge as Wellhead is, without arguments; it
// notes its process ID in SCRIPTED_WELLHEAD_LOG as the scripted Wellhead does, so that a test
// can end it when the test ends.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "platform/groupwise/register.h"
#include "platform/ui/scripted_dialog_service.h"
#include "reader/session/gw_session.h"
#include "reader/ui/dlg_add_groupwise.h"
#include "reader/ui/wellhead_dlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  groupwise::Register();
  QFile log(qEnvironmentVariable("SCRIPTED_WELLHEAD_LOG"));
  if (log.open(QIODevice::Append)) log.write(QStringLiteral("started %1\n").arg(QApplication::applicationPid()).toUtf8());
  log.close();

  ui::ScriptedDialogService boxes;
  ui::ScopedDialogService useScript(boxes);
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [] {
    if (auto* login = qobject_cast<reader::CDlgAddGroupWise*>(QApplication::activeModalWidget()))
      login->findChild<QPushButton*>("ctl1")->click();
  });
  answerer.start(20);

  reader::CWellheadDlg dialog(std::make_unique<reader::CQvGWSession>());
  dialog.DoModal();
  for (const ui::MessageRequest& message : boxes.messages())
    std::fprintf(stderr, "demo_wellhead message: %s\n", qPrintable(message.text));
  return 0;
}

// Wellhead: started by Tidemark without arguments, it runs its hidden main dialog until Tidemark
// asks it to quit.
#include <QApplication>

#include "common/program_info.h"
#include "model/helpers/single_instance_guard.h"
#include "platform/groupwise/register.h"
#include "reader/session/freed_memory.h"
#include "reader/session/gw_session.h"
#include "reader/ui/wellhead_dlg.h"

int main(int argc, char** argv) {
  if (common::AnswerHelpOrVersion(argc, argv,
                                  {QStringLiteral("Wellhead"), QString::fromLatin1(common::kWellheadVersion), QString(),
                                   QStringLiteral("Reads GroupWise mailboxes for Tidemark, which starts it; it runs "
                                                  "hidden until Tidemark asks it to quit.")}))
    return 0;
  reader::KeepFreedMemoryForNextItems();
  QApplication app(argc, argv);
  // The GroupWise API answers the logins' creation by its ProgID from here on.
  groupwise::Register();
  // Only the main dialog's end ends the program, not the closing of a dialog.
  app.setQuitOnLastWindowClosed(false);
  // A second Wellhead starts like the first: the guard's outcome is not consulted.
  CSingleInstanceGuard guard(QString::fromUtf16(kWellheadInstanceName));
  reader::CWellheadDlg dialog(std::make_unique<reader::CQvGWSession>());
  dialog.DoModal();
  return 0;
}

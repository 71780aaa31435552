// Tidemark: the main window the user works in.
#include <QApplication>

#include "app/application/tidemark_app.h"
#include "common/program_info.h"
#include "model/helpers/single_instance_guard.h"
#include "operations/frame/frame_operations.h"

int main(int argc, char* argv[]) {
  if (common::AnswerHelpOrVersion(argc, argv,
                                  {QStringLiteral("Tidemark"), QString::fromLatin1(common::kSuiteVersion),
                                   QString(),
                                   QStringLiteral("Moves GroupWise mailboxes into Outlook storage: opens the main "
                                                  "window, or ends at once while another Tidemark runs.")}))
    return 0;
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tidemark"));
  // Asked before the builder library is bound, so that a second Tidemark ends without a window
  // or a message box of any kind while the first one runs.
  CSingleInstanceGuard instanceGuard(QString::fromUtf16(kTidemarkInstanceName));
  if (instanceGuard.GetCreationError() == win::kErrorAlreadyExists) return 0;
  RegisterFrameOperations();
  CTidemarkApp theApp;
  theApp.InitInstance();
  const int result = application.exec();
  theApp.ExitInstance();
  return result;
}

// Tidemark: the main window the user works in.
#include <QApplication>

#include "app/application/tidemark_app.h"
#include "model/helpers/single_instance_guard.h"
#include "operations/frame/frame_operations.h"

int main(int argc, char* argv[]) {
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

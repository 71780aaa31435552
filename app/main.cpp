// Tidemark: the main window the user works in.
#include <QApplication>

#include "app/application/tidemark_app.h"
#include "platform/win/named_mutex.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tidemark"));
  // Asked before the builder library is bound, so that a second Tidemark ends without a window
  // or a message box of any kind while the first one runs.
  win::NamedMutex instanceGuard(QStringLiteral("TIDEMARK-82C1-4f80-97C5-006FF4A4E302"));
  if (instanceGuard.creationError() == win::kErrorAlreadyExists) return 0;
  CTidemarkApp theApp;
  theApp.InitInstance();
  const int result = application.exec();
  theApp.ExitInstance();
  return result;
}

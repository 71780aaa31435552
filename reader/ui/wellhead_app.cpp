/*
 * Keeps the caption, the open dialog and the main window behind one mutex so any thread can read
 * them. The QPointer fields read as null once their widget is destroyed.
 */
#include "reader/ui/wellhead_app.h"

#include "platform/ui/dialog_service.h"

namespace reader {

CWellheadApp theApp;

void CWellheadApp::SetAppTitle(const QString& title) {
  QMutexLocker lock(&mutex_);
  title_ = title;
}

QString CWellheadApp::appTitle() const {
  QMutexLocker lock(&mutex_);
  return title_;
}

void CWellheadApp::setCurrentDialog(QWidget* dialog) {
  QMutexLocker lock(&mutex_);
  currentDialog_ = dialog;
}

QWidget* CWellheadApp::currentDialog() const {
  QMutexLocker lock(&mutex_);
  return currentDialog_.data();
}

void CWellheadApp::setMainWindow(QWidget* window) {
  QMutexLocker lock(&mutex_);
  mainWindow_ = window;
}

QWidget* CWellheadApp::mainWindow() const {
  QMutexLocker lock(&mutex_);
  return mainWindow_.data();
}

int ShowMessage(const QString& text) {
  QWidget* owner = theApp.currentDialog();
  if (!owner) owner = theApp.mainWindow();
  // The owner falls back from the open dialog to the main window, and may end up null.
  return ui::Dialogs().MessageBox({owner, text, theApp.appTitle(), ui::MessageButtons::Ok});
}

}  // namespace reader

// What Wellhead's message boxes need of the application: the caption learned from Tidemark,
// the dialog that is open and the window that stands as the main window. Worker threads read
// these while the user-interface thread may write them.
#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace reader {

class CWellheadApp {
 public:
  void SetAppTitle(const QString& title);
  QString appTitle() const;

  // The login or progress dialog that is open; it owns the message boxes.
  void setCurrentDialog(QWidget* dialog);
  QWidget* currentDialog() const;

  // The window that owns Wellhead's dialogs: Tidemark's main window when found, else the
  // hidden main dialog.
  void setMainWindow(QWidget* window);
  QWidget* mainWindow() const;

 private:
  mutable QMutex mutex_;
  QString title_;
  QPointer<QWidget> currentDialog_;
  QPointer<QWidget> mainWindow_;
};

extern CWellheadApp theApp;

// A message box with an OK button, captioned with the application title and owned by the
// current dialog, else the main window, else nothing. Any thread may call it.
int ShowMessage(const QString& text);

}  // namespace reader

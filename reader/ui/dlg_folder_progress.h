// The folder progress dialog: the GroupWise login and the walk of the folder trees run on its
// worker while a bar shows that something happens.
#pragma once

#include <QString>

#include "reader/session/progress_windows.h"
#include "reader/ui/progress_dialog.h"

class QLabel;
class QProgressBar;

namespace reader {

class CDlgFolderProgress : public ProgressDialog, private StatusLabel {
  Q_OBJECT

 public:
  explicit CDlgFolderProgress(QWidget* owner = nullptr);

  int timerId = -1;
  int sendTree = 0;  // non-zero: the folder trees go to Tidemark
  int loginMode = 0;
  int includeProxy = 0;
  QString cachingMailboxPath;
  QString remoteMailboxPath;
  QString filePath;
  QString userId;
  QString password;
  QString serverAddress;
  QString port;

  // The port text as the login takes it: leading blanks, a sign, the digits up to the first
  // other character; 0 when there are none.
  static int PortNumber(const QString& text);

 protected:
  void OnInitDialog() override;
  void ThreadProc() override;
  void OnWorkDone() override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // Runs the login routine of the mode; false when it failed or the mode has none.
  bool Login(QString& errorText);
  void SetWindowText(const QString& text) override;

  QLabel* statusText_;
  QProgressBar* progressBar_;
};

}  // namespace reader

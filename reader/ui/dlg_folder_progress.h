// The folder progress dialog: it runs the GroupWise login with its walk of the folder trees on
// its worker while a bar shows that something happens.
#pragma once

#include <QString>

#include "reader/ui/folder_login.h"
#include "reader/ui/progress_dialog.h"

class QLabel;
class QProgressBar;

namespace reader {

class CDlgFolderProgress : public ProgressDialog, private FolderLoginObserver {
  Q_OBJECT

 public:
  explicit CDlgFolderProgress(LoginRequest request = {}, QWidget* owner = nullptr);

 protected:
  void OnInitDialog() override;
  void ThreadProc() override;
  void OnWorkDone() override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void SetWindowText(const QString& text) override;
  void Report(const QString& text) override;

  FolderLogin login_;
  int timerId_ = -1;
  QLabel* statusText_;
  QProgressBar* progressBar_;
};

}  // namespace reader

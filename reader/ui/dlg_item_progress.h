// The item progress dialog: the listing of one folder runs on its worker and counts its rows
// here.
#pragma once

#include <QString>

#include "reader/session/progress_windows.h"
#include "reader/ui/progress_dialog.h"

class QLabel;
class QProgressBar;

namespace reader {

class CDlgItemProgress : public ProgressDialog, private ItemDialogWindow {
  Q_OBJECT

 public:
  explicit CDlgItemProgress(QWidget* owner = nullptr);

  QString folderPath;
  int total = 0;
  int rows = 0;
  // What the listing could not read of the folder's items; empty when it read them all.
  QString failure;

  QString GetProgressText() const;

  // UM_LISTPROGRESS, on the dialog's thread.
  void OnListProgress(int code, int value);

 protected:
  void ThreadProc() override;

 private:
  void SendListProgress(int code, int value) override;
  void SendReaderNotify(int code) override;

  QProgressBar* progressBar_;
  QLabel* countText_;
};

}  // namespace reader

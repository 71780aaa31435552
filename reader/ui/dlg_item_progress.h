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
  // The user stopped the listing before the folder's end.
  bool stopped = false;

  QString GetProgressText() const;

  // UM_LISTPROGRESS, on the dialog's thread. LPN_ROW's value counts the rows of the step, 0 one.
  void OnListProgress(int code, int value);

 protected:
  void ThreadProc() override;

 private:
  void PostListProgress(int code, int value) override;

  QProgressBar* progressBar_;
  QLabel* countText_;
};

}  // namespace reader

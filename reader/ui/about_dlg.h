// The About box of the hidden main dialog's system menu.
#pragma once

#include <QDialog>

namespace reader {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* owner = nullptr);
};

}  // namespace reader

/*
 * Lays out the About box in dialog units: labels with the version and the program's purpose, and a
 * default OK button that accepts the dialog.
 */
#include "reader/ui/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "common/program_info.h"
#include "reader/ui/dialog_layout.h"

namespace reader {

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle("About Wellhead");
  DialogLayout layout(this);
  layout.SizeDialog(170, 62);
  layout.Place(new QLabel(QStringLiteral("Wellhead, Version ") + QLatin1String(common::kWellheadVersion)), 0, 42, 14, 114, 8);
  layout.Place(new QLabel("Reads GroupWise mailboxes for Tidemark."), 0, 42, 26, 114, 8);
  auto* ok = layout.Place(new QPushButton("OK"), 1, 113, 41, 50, 14);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CAboutDlg::accept);
}

}  // namespace reader

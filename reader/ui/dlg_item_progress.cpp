#include "reader/ui/dlg_item_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "reader/session/gw_session.h"
#include "reader/ui/dialog_layout.h"

namespace reader {

CDlgItemProgress::CDlgItemProgress(QWidget* owner)
    : ProgressDialog(owner, "Are you sure you want to stop this process") {
  setWindowTitle("Item Progress");
  DialogLayout layout(this);
  layout.SizeDialog(274, 75);
  auto* ok = layout.Place(new QPushButton("OK"), 1, 100, 54, 50, 14);
  ok->hide();
  auto* stop = layout.Place(new QPushButton("Stop"), 2, 214, 54, 50, 14);
  stop->setAutoDefault(false);  // Enter does nothing here
  connect(stop, &QPushButton::clicked, this, &CDlgItemProgress::reject);
  progressBar_ = layout.Place(new QProgressBar, 1081, 6, 30, 258, 14);
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  countText_ = layout.Place(new QLabel("Item Count :"), 1083, 6, 12, 258, 8);
}

QString CDlgItemProgress::GetProgressText() const {
  return QStringLiteral("Found <<PROCESS>> Items").replace("<<PROCESS>>", QString::number(rows));
}

void CDlgItemProgress::OnListProgress(int code, int value) {
  if (code == LPN_TOTAL) {
    total = value;
  } else if (code == LPN_ROW) {
    rows += std::max(1, value);
    // A listing that sends more rows than it announced keeps the bar full.
    if (total > 0) progressBar_->setValue(static_cast<int>(qMin<qint64>(qint64(rows) * 100 / total, 100)));
  } else {
    return;
  }
  countText_->setText(GetProgressText());
}

void CDlgItemProgress::PostListProgress(int code, int value) {
  // Queued ahead of the worker's end, which the dialog takes after every step.
  QMetaObject::invokeMethod(this, [this, code, value] { OnListProgress(code, value); }, Qt::QueuedConnection);
}

void CDlgItemProgress::ThreadProc() {
  QString errorText;
  // A session busy with another request is not listed underneath it.
  auto lock = session->TryLockGroupWise();
  if (!lock.owns_lock()) return;
  session->setItemDialogWindow(this);
  if (!session->FillAllItems(folderPath, errorText)) failure = errorText;
  stopped = session->listingStopped();
  session->setItemDialogWindow(nullptr);
}

}  // namespace reader

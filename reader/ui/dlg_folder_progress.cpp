/*
 * Runs the folder login on the progress dialog's worker, with this dialog as its observer.
 * OnInitDialog starts a 300 ms timer that steps the bar, the observer's calls land on the dialog's
 * thread, and OnWorkDone stops the timer before the base class ends the work.
 */
#include "reader/ui/dlg_folder_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>

#include "reader/ui/dialog_layout.h"
#include "reader/ui/wellhead_app.h"

namespace reader {
namespace {

constexpr int kTimerIntervalMs = 300;

}  // namespace

CDlgFolderProgress::CDlgFolderProgress(LoginRequest request, QWidget* owner)
    : ProgressDialog(owner, "Are you sure you want to stop the getting folder process."), login_(std::move(request)) {
  setWindowTitle("Folder Progress");
  DialogLayout layout(this);
  layout.SizeDialog(274, 78);
  statusText_ = layout.Place(new QLabel("Static"), 1080, 12, 18, 252, 8);
  progressBar_ = layout.Place(new QProgressBar, 1081, 7, 36, 260, 14);
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(false);
  auto* ok = layout.Place(new QPushButton("OK"), 1, 100, 57, 50, 14);
  ok->hide();
  auto* cancel = layout.Place(new QPushButton("Cancel"), 2, 217, 57, 50, 14);
  cancel->setAutoDefault(false);  // Enter does nothing here
  connect(cancel, &QPushButton::clicked, this, &CDlgFolderProgress::reject);
}

void CDlgFolderProgress::OnInitDialog() {
  progressBar_->setValue(0);
  timerId_ = startTimer(kTimerIntervalMs);
  statusText_->clear();
  ProgressDialog::OnInitDialog();
}

void CDlgFolderProgress::timerEvent(QTimerEvent*) {
  // A sign of activity, not a measure of the work.
  int position = progressBar_->value() + 1;
  // From 99 the next step, 100, wraps to 1, so the bar cycles and never looks finished.
  progressBar_->setValue(position > 99 ? 1 : position);
}

void CDlgFolderProgress::SetWindowText(const QString& text) {
  // The login calls this from the worker, and the queued call sets the label on the dialog's
  // thread.
  QMetaObject::invokeMethod(this, [this, text] { statusText_->setText(text); }, Qt::QueuedConnection);
}

void CDlgFolderProgress::Report(const QString& text) { ShowMessage(text); }

void CDlgFolderProgress::ThreadProc() { login_.Run(*session, *this); }

void CDlgFolderProgress::OnWorkDone() {
  // timerId_ stays -1 until OnInitDialog, and startTimer gives 0 on failure, so only a started
  // timer is killed.
  if (timerId_ > 0) killTimer(timerId_);
  ProgressDialog::OnWorkDone();
}

}  // namespace reader

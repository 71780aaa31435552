#include "reader/ui/progress_dialog.h"

#include <QThread>

#include "platform/ui/dialog_service.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// The dialog stays up a moment after the work, so the user sees it end.
constexpr int kEndPauseMs = 300;

}  // namespace

ProgressDialog::ProgressDialog(QWidget* owner, QString stopQuestion)
    : QDialog(owner), stopQuestion_(std::move(stopQuestion)) {}

ProgressDialog::~ProgressDialog() {
  if (worker_.joinable()) worker_.join();
}

int ProgressDialog::DoModal() {
  OnInitDialog();
  exec();
  // The worker's last act was to post the end, so this does not wait.
  if (worker_.joinable()) worker_.join();
  return ui::IDOK;
}

void ProgressDialog::OnInitDialog() {
  worker_ = std::thread([this] {
    ThreadProc();
    QMetaObject::invokeMethod(this, &ProgressDialog::OnWorkDone, Qt::QueuedConnection);
  });
}

void ProgressDialog::reject() {
  session->setStopFlag(kRunStatePaused);
  int answer = ui::Dialogs().MessageBox({this, stopQuestion_, "Confirmation", ui::MessageButtons::YesNo});
  // The work may have ended while the question was open: then the answer would stop the next
  // walk or listing at once, so it is dropped; so is one that a quit closed.
  if (workDone_ || endingForQuit_) return;
  session->setStopFlag(answer == ui::IDYES ? kRunStateStop : kRunStateRun);
}

void ProgressDialog::EndForQuit() {
  endingForQuit_ = true;
  session->setStopFlag(kRunStateStop);
  // The question is a dialog this one owns.
  for (QDialog* question : findChildren<QDialog*>()) question->reject();
}

void ProgressDialog::OnWorkDone() {
  workDone_ = true;
  QThread::msleep(kEndPauseMs);
  session->setStopFlag(kRunStateRun);
  QDialog::accept();
}

}  // namespace reader

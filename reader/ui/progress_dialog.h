// What the two progress dialogs share: a worker thread that the dialog starts when it opens and
// outlives, the stop question, and the end of the dialog when the worker says it is done.
#pragma once

#include <QDialog>
#include <atomic>
#include <thread>

namespace reader {

class CQvGWSession;

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts the worker, runs the dialog until the worker has ended; always IDOK.
  int DoModal();
  ~ProgressDialog() override;

  CQvGWSession* session = nullptr;

  // Wellhead is to end: the work stops at its next step, and a stop question that is open closes
  // unanswered, as nobody may be left to answer it.
  void EndForQuit();

 public slots:
  void accept() override {}  // Enter never ends the dialog
  void reject() override;    // Cancel, Stop, Escape and the close box ask whether to stop

 protected:
  ProgressDialog(QWidget* owner, QString stopQuestion);

  virtual void OnInitDialog();
  // The work; runs on the worker thread. The dialog ends once it has returned.
  virtual void ThreadProc() = 0;
  // UM_WORKDONE: the worker's last message.
  virtual void OnWorkDone();
  bool workDone() const { return workDone_; }

 private:
  const QString stopQuestion_;
  std::thread worker_;
  bool workDone_ = false;
  bool endingForQuit_ = false;
};

}  // namespace reader

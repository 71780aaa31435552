// The runs under way, for an end that comes from outside (a signal ending Tidemark): each logs
// that end, what it did and its own end before the reader goes, instead of the reader's going
// being logged as its failure.
#pragma once

#include <QString>

class OpenRun {
 public:
  OpenRun(const OpenRun&) = delete;
  OpenRun& operator=(const OpenRun&) = delete;

  // User-interface thread: the run ends now for cause ("Tidemark was ended by SIGTERM."); it logs
  // the cause, the folder it cuts short and its end, and nothing after.
  virtual void EndFromOutside(const QString& cause) = 0;
  // User-interface thread: a question the run did not put itself (whether to wait for a silent
  // Wellhead) was answered; a run under way logs both.
  virtual void LogQuestion(const QString& question, const QString& answer) = 0;

 protected:
  // User-interface thread, as every run is made and destroyed there.
  OpenRun();
  ~OpenRun();
};

// User-interface thread: every run made and not yet destroyed ends for cause.
void EndOpenRuns(const QString& cause);

// User-interface thread: every run made and not yet destroyed logs the question and its answer.
void LogQuestionInOpenRuns(const QString& question, const QString& answer);

// "Tidemark was ended by SIGTERM."
QString EndedBySignalCause(int signal);

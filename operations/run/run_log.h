// The log of one run, in a file the user can find after the run's window has gone: the run's name
// and start, each item that failed with its folder, subject and reason, each item of a list the
// run left unreached, each folder that did not complete and why, each message the run showed, and
// the run's end text. One file per run, in the user's state folder; lines are written as they
// come, so a run that ends abruptly still leaves what it had.
#pragma once

#include <QFile>
#include <QString>
#include <mutex>

class RunLog {
 public:
  // $XDG_STATE_HOME/Tidemark/logs, by default ~/.local/state/Tidemark/logs.
  static QString Folder();

  RunLog() = default;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // A new file for the run, named after its start time, closed to other users and never reached
  // through a link; it begins with the run's name and start time. Without a folder or file to
  // write to, the run goes on without a log and Refusal says why. The file of an earlier run is
  // closed. Every line shows control characters escaped.
  void Begin(const QString& runName);
  // Either thread, after Begin; nothing without a file.
  void ItemFailed(const QString& folder, const QString& subject, const QString& reason);
  // An item of a list the run never reached, because the reader was gone.
  void ItemNotExported(const QString& folder, const QString& subject);
  // A folder that did not complete: how it ended ("failed", "stopped", ...), and why or what it
  // left, when known.
  void FolderNotCompleted(const QString& folder, const QString& end, const QString& detail);
  // A message the run showed in a box (why a file could not be opened, ...).
  void Message(const QString& text);
  // A question the user was asked during the run, and the answer.
  void Question(const QString& question, const QString& answer);
  // The last line: nothing is written after it.
  void End(const QString& endText);

  // The file written; empty without one.
  QString Path() const;
  // Why Begin wrote no file ("the folder "..." is a link"); empty when it wrote one.
  QString Refusal() const;

 private:
  void Refuse(const QString& refusal);
  void WriteLine(const QString& line);

  mutable std::mutex mutex_;  // guards the members below
  QFile file_;
  QString path_;
  QString refusal_;
};

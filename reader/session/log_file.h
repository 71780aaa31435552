// Wellhead's diagnostic log: a trace of the GroupWise work in text files beside the program,
// switched on by marker files. Entries never carry passwords or login switches; the callers'
// texts are fixed literals and names.
#pragma once

#include <QString>
#include <atomic>
#include <mutex>

namespace reader {

// The folder of the running program, where the markers and logs live.
QString ProgramFolder();

class CQvLogFile {
 public:
  static constexpr char kLogMarker[] = "KelvaraLog.txt";
  static constexpr char kStartMarker[] = "KelvaraStart.txt";

  explicit CQvLogFile(QString folder = ProgramFolder());

  // Switches the log on when the log marker exists now, naming the log by the local time.
  bool Open();
  // One entry into the log file; WriteLine2 into the second one, whose name ends in .txt.txt.
  void WriteLine(const QString& text);
  void WriteLine2(const QString& text);

  bool enabled() const { return enabled_; }
  QString logPath() const;

 private:
  void Write(const QString& path, const QString& text);

  const QString folder_;
  std::atomic<bool> enabled_{false};
  // Entries from the user-interface thread and a worker take turns instead of colliding, which
  // would switch the log off.
  mutable std::mutex mutex_;
  QString logPath_;
};

}  // namespace reader

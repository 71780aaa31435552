// SIGTERM, SIGINT and SIGHUP (a closed terminal) end Tidemark as closing its window does once the
// user confirmed: Wellhead is told to quit and the application ends, instead of Tidemark vanishing
// and leaving its Wellhead with the post office open. The handler only writes the signal's number
// into a pipe; the event loop reads it there and runs the end.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "common/unique_fd.h"

class TerminationSignals {
 public:
  // Catches SIGTERM, SIGINT and SIGHUP from now on; onSignal runs on this thread's event loop with the
  // signal's number. One at a time.
  explicit TerminationSignals(std::function<void(int signal)> onSignal);
  // The signals' earlier handling comes back.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void OnReadable();

  std::function<void(int)> onSignal_;
  common::UniqueFd readEnd_;
  common::UniqueFd writeEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

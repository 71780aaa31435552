// A wait on a process's end, as a wait on a process handle gives it: the callback runs once, on
// a thread of the watch's own, when the process has ended.
#pragma once

#include <QtGlobal>
#include <functional>
#include <thread>

#include "common/unique_fd.h"

namespace win {

class ProcessEndWatch {
 public:
  // Watches the process; a process that has already ended calls back at once. watching() is
  // false when the process cannot be watched (the system offers no process descriptors).
  ProcessEndWatch(qint64 pid, std::function<void()> onEnd);
  // Stops the watch; a callback that runs is waited for, one that has not begun never comes.
  ~ProcessEndWatch();
  ProcessEndWatch(const ProcessEndWatch&) = delete;
  ProcessEndWatch& operator=(const ProcessEndWatch&) = delete;

  bool watching() const { return thread_.joinable(); }

 private:
  common::UniqueFd stop_;
  std::thread thread_;
};

}  // namespace win

// While a guard lives, writing to a connection the directory has closed fails in this thread
// with EPIPE, which the LDAP library reports as a server gone, instead of raising SIGPIPE, whose
// default action ends the whole process. The process's own signal handling is left alone: the
// signal is blocked in this thread only, and one raised meanwhile is taken back before unblocking.
#pragma once

#include <signal.h>

namespace directory {

class BrokenPipeGuard {
 public:
  BrokenPipeGuard();
  ~BrokenPipeGuard();
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

 private:
  sigset_t previousMask_;
  bool wasPending_ = false;
};

}  // namespace directory

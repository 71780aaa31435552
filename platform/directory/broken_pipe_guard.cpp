#include "platform/directory/broken_pipe_guard.h"

#include <pthread.h>
#include <time.h>

namespace directory {
namespace {

sigset_t BrokenPipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

bool BrokenPipePending() {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

BrokenPipeGuard::BrokenPipeGuard() {
  // One pending before the guard belongs to someone else and is left for them.
  wasPending_ = BrokenPipePending();
  sigset_t set = BrokenPipe();
  pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
}

BrokenPipeGuard::~BrokenPipeGuard() {
  if (!wasPending_ && BrokenPipePending()) {
    sigset_t set = BrokenPipe();
    timespec none{0, 0};
    sigtimedwait(&set, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

}  // namespace directory

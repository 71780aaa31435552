/*
 * Watches a process through a process descriptor on a thread of its own. That thread polls the
 * descriptor together with an eventfd that the destructor writes to stop it. The callback runs on
 * that thread when the descriptor turns readable, or at once when the process had already gone.
 */
#include "platform/win/process_end_watch.h"

#include <QtDebug>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>

#include "platform/win/detail/process_descriptor.h"

namespace win {

ProcessEndWatch::ProcessEndWatch(qint64 pid, std::function<void()> onEnd)
    : stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  common::UniqueFd process(pid > 0 ? detail::OpenProcessDescriptor(static_cast<pid_t>(pid)) : -1);
  // ESRCH from opening the descriptor means the process no longer exists, which still earns the
  // callback instead of a warning.
  const bool alreadyEnded = !process.valid() && errno == ESRCH;
  if (!stop_.valid() || (!process.valid() && !alreadyEnded)) {
    qWarning("The end of process %lld cannot be watched: %s", static_cast<long long>(pid), std::strerror(errno));
    return;
  }
  thread_ = std::thread([process = std::move(process), stop = stop_.get(), onEnd = std::move(onEnd)] {
    if (process.valid()) {
      // A process descriptor becomes readable when its process has ended.
      pollfd waits[2] = {{process.get(), POLLIN, 0}, {stop, POLLIN, 0}};
      int ready;
      do {
        ready = ::poll(waits, 2, -1);
      } while (ready < 0 && errno == EINTR);
      // A stop wins even when the process ended at the same moment, so no callback follows the
      // destructor's write.
      if (ready < 0 || waits[1].revents != 0 || waits[0].revents == 0) return;
    }
    onEnd();
  });
}

ProcessEndWatch::~ProcessEndWatch() {
  if (!thread_.joinable()) return;
  const quint64 one = 1;
  ssize_t ignored = ::write(stop_.get(), &one, sizeof one);
  (void)ignored;
  thread_.join();
}

}  // namespace win

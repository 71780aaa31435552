#include "formats/pst/ndb/background_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace pst::ndb {

BackgroundFlush::BackgroundFlush(int fd)
    : fd_(::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC)) {}

BackgroundFlush::~BackgroundFlush() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void BackgroundFlush::Request() {
  // Without a descriptor of its own there is nothing safe to do; the writer's syncs suffice.
  if (!fd_.valid()) return;
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void BackgroundFlush::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) return;
    requested_ = false;
    lock.unlock();
    // A failure is the writer's own sync's to report.
    ::fdatasync(fd_.get());
    lock.lock();
  }
}

}  // namespace pst::ndb

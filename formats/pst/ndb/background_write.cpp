#include "formats/pst/ndb/background_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pst::ndb {

namespace {
// Enough for the writer to be a buffer or two behind without holding much memory.
constexpr size_t kBuffers = 4;

int WriteFully(int fd, uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}
}  // namespace

BackgroundWrite::BackgroundWrite(int fd, size_t bufferSize)
    : fd_(fd), bufferSize_(bufferSize), flush_(fd), thread_([this] { Run(); }) {}

BackgroundWrite::~BackgroundWrite() {
  Drain();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::unique_ptr<uint8_t[]> BackgroundWrite::TakeBuffer() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !free_.empty() || buffersOut_ < kBuffers; });
  ++buffersOut_;
  if (free_.empty()) return std::make_unique_for_overwrite<uint8_t[]>(bufferSize_);
  auto buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

int BackgroundWrite::WriteExtents(int fd, const uint8_t* data, const std::vector<Extent>& extents) {
  for (const Extent& extent : extents) {
    if (const int error = WriteFully(fd, extent.offset, data, extent.size)) return error;
    data += extent.size;
  }
  return 0;
}

void BackgroundWrite::Write(std::unique_ptr<uint8_t[]> buffer, std::vector<Extent> extents, bool startDisk) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(buffer), std::move(extents), startDisk});
  }
  changed_.notify_all();
}

int BackgroundWrite::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  return error_;
}

void BackgroundWrite::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    const bool failed = error_ != 0;
    lock.unlock();
    int error = 0;
    if (!failed) {
      error = WriteExtents(fd_, job.buffer.get(), job.extents);
      for (const Extent& extent : job.extents) {
        unstartedFrom_ = std::min(unstartedFrom_, extent.offset);
        unstartedTo_ = std::max(unstartedTo_, extent.offset + extent.size);
      }
    }
    if (!failed && !error && job.startDisk) StartDisk();
    lock.lock();
    if (!error_) error_ = error;
    if (job.buffer) {
      free_.push_back(std::move(job.buffer));
      --buffersOut_;
    }
    busy_ = false;
    changed_.notify_all();
  }
}

void BackgroundWrite::StartDisk() {
  if (unstartedFrom_ >= unstartedTo_) return;
  // Only a hint: whatever it does not start, the writer's own sync still waits for.
  ::sync_file_range(fd_, static_cast<off_t>(unstartedFrom_), static_cast<off_t>(unstartedTo_ - unstartedFrom_),
                    SYNC_FILE_RANGE_WRITE);
  unstartedFrom_ = UINT64_MAX;
  unstartedTo_ = 0;
  flush_.Request();
}

}  // namespace pst::ndb

/*
 * Writes the writer's data to the file on one worker thread, in the order it was handed over. The
 * writer takes one of at most four buffers, fills it and passes it in with the extents its bytes
 * are laid out for. The worker writes each job, reuses its buffer and may start disk writeback and
 * request a background flush. ReadKept lets reads see data still queued. A write error halts the
 * worker until Drain clears it and the failed job is retried from its start.
 */
#include "formats/pst/ndb/background_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pst::ndb {

namespace {
// Enough for the writer to be a buffer or two behind without holding much memory.
constexpr size_t kBuffers = 4;

// Returns 0 or an errno value. It retries on EINTR and short writes, and reports a write of zero
// bytes as EIO.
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

// Drain first, so queued jobs reach the file before the worker is told to stop.
BackgroundWrite::~BackgroundWrite() {
  Drain();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// Blocks until a used buffer is back, fewer than kBuffers are out, or an error is set. New buffers
// are allocated only while fewer than kBuffers exist.
std::unique_ptr<uint8_t[]> BackgroundWrite::TakeBuffer() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !free_.empty() || buffersOut_ < kBuffers || error_ != 0; });
  // Only an error gets here; the caller receives null.
  if (free_.empty() && buffersOut_ >= kBuffers) return nullptr;
  ++buffersOut_;
  if (free_.empty()) return std::make_unique_for_overwrite<uint8_t[]>(bufferSize_);
  auto buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

// The buffer holds the extents' bytes back to back, in extent order.
int BackgroundWrite::WriteExtents(int fd, const uint8_t* data, const std::vector<Extent>& extents) {
  for (const Extent& extent : extents) {
    if (const int error = WriteFully(fd, extent.offset, data, extent.size)) return error;
    data += extent.size;
  }
  return 0;
}

// Copies whatever part of each extent falls in the read window. For example, an extent at 1000 of
// 100 bytes and a read at 1050 of 100 bytes copy 50 bytes from data+50 to read+0.
void BackgroundWrite::Overlay(const uint8_t* data, const std::vector<Extent>& extents, uint64_t offset, uint8_t* read,
                              size_t size) {
  const uint64_t end = offset + size;
  for (const Extent& extent : extents) {
    const uint64_t from = std::max(offset, extent.offset);
    const uint64_t to = std::min(end, extent.offset + extent.size);
    if (from < to) std::memcpy(read + (from - offset), data + (from - extent.offset), to - from);
    data += extent.size;
  }
}

void BackgroundWrite::Write(std::unique_ptr<uint8_t[]> buffer, std::vector<Extent> extents, bool startDisk) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(buffer), std::move(extents), startDisk});
  }
  changed_.notify_all();
}

// Clearing error_ lets the worker retry the failed job. It then waits until the queue is empty, or
// an error recurs, with no job in flight.
int BackgroundWrite::Drain() {
  std::unique_lock lock(mutex_);
  // The disk may have room by now.
  if (error_ != 0) {
    error_ = 0;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return (jobs_.empty() || error_ != 0) && !busy_; });
  return error_;
}

void BackgroundWrite::ReadKept(uint64_t offset, uint8_t* read, size_t size) {
  std::lock_guard lock(mutex_);
  // Jobs go oldest first, so where they overlap the newest bytes win.
  for (const Job& job : jobs_) {
    if (job.buffer) Overlay(job.buffer.get(), job.extents, offset, read, size);
  }
}

void BackgroundWrite::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return (!jobs_.empty() && error_ == 0) || stopping_; });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // busy_ keeps Drain waiting while a popped job is being written outside the lock.
    busy_ = true;
    lock.unlock();
    // A job that failed part way is written whole when tried again: nothing after it was.
    const int error = WriteExtents(fd_, job.buffer.get(), job.extents);
    if (!error) {
      for (const Extent& extent : job.extents) {
        // The unwritten-back range is touched only by this thread, so it needs no lock.
        unstartedFrom_ = std::min(unstartedFrom_, extent.offset);
        unstartedTo_ = std::max(unstartedTo_, extent.offset + extent.size);
      }
      if (job.startDisk) StartDisk();
    }
    lock.lock();
    // The failed job goes back to the front and error_ stops the worker; its buffer stays counted
    // as out.
    if (error) {
      error_ = error;
      jobs_.push_front(std::move(job));
    } else if (job.buffer) {
      free_.push_back(std::move(job.buffer));
      --buffersOut_;
    }
    busy_ = false;
    changed_.notify_all();
  }
}

// Starts writeback of the range written since the last start, then asks for a background flush.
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

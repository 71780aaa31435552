// Writes a file's gathered buffers on a thread of its own, in the order they come, so that the
// copy into the system's cache overlaps the work of building the next buffer. Asked to, it
// also starts the disk on what it wrote and has it made durable in the background.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "formats/pst/ndb/background_flush.h"

namespace pst::ndb {

class BackgroundWrite {
 public:
  BackgroundWrite(int fd, size_t bufferSize);
  // Waits for the writes already handed over, trying those that failed once more; what still
  // fails is dropped, as no sync has passed it.
  ~BackgroundWrite();
  BackgroundWrite(const BackgroundWrite&) = delete;
  BackgroundWrite& operator=(const BackgroundWrite&) = delete;

  // An empty buffer of bufferSize bytes; waits while all of them are being written. None
  // while all of them hold writes that failed.
  std::unique_ptr<uint8_t[]> TakeBuffer();
  // A run of bytes of a buffer and where in the file they go.
  struct Extent {
    uint64_t offset;
    size_t size;
  };
  // Writes the buffer's extents, which lie one after the other in it, in their order, then -
  // when startDisk - has the disk start on everything written since the last such request.
  // The buffer returns to the pool once written.
  void Write(std::unique_ptr<uint8_t[]> buffer, std::vector<Extent> extents, bool startDisk);
  // Writes extents of data in their order; the errno of the first that failed, or 0.
  static int WriteExtents(int fd, const uint8_t* data, const std::vector<Extent>& extents);
  // Lays extents of data, in their order, over the bytes of the file read at offset.
  static void Overlay(const uint8_t* data, const std::vector<Extent>& extents, uint64_t offset, uint8_t* read,
                      size_t size);
  // Returns once every write handed over is done: 0, or the errno of a write that failed (a
  // full disk). That write and every one after it are kept, in their order, and the next call
  // tries them again.
  int Drain();
  // After a Drain that failed: lays the writes kept over the bytes of the file read at offset.
  void ReadKept(uint64_t offset, uint8_t* read, size_t size);

 private:
  struct Job {
    std::unique_ptr<uint8_t[]> buffer;
    std::vector<Extent> extents;
    bool startDisk;
  };
  void Run();
  void StartDisk();

  int fd_;
  size_t bufferSize_;
  BackgroundFlush flush_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<std::unique_ptr<uint8_t[]>> free_;
  size_t buffersOut_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
  // Set when the job at the front of jobs_ failed: nothing is written until the next Drain.
  int error_ = 0;
  // Written since the disk was last started on the file; empty when from >= to.
  uint64_t unstartedFrom_ = UINT64_MAX;
  uint64_t unstartedTo_ = 0;
  std::thread thread_;
};

}  // namespace pst::ndb

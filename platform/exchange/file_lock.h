// An exclusive advisory lock (flock) on a lock file beside the file it guards. The lock file
// stays in place: deleting it would let two holders lock two different files. Released when the
// holder is dropped or its process ends, crashes included.
#pragma once

#include <QString>
#include <optional>

namespace exchange {

class FileLock {
 public:
  // Waits for the lock.
  static FileLock Acquire(const QString& lockPath);
  // None when someone else holds it.
  static std::optional<FileLock> TryAcquire(const QString& lockPath);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  static int OpenLockFile(const QString& lockPath);
  int fd_ = -1;
};

}  // namespace exchange

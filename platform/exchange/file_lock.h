// An exclusive advisory lock (flock) on a lock file beside the file it guards. The lock file
// stays in place: deleting it would let two holders lock two different files. Released when the
// holder is dropped or its process ends, crashes included.
#pragma once

#include <QString>
#include <optional>

#include "common/unique_fd.h"

namespace exchange {

class FileLock {
 public:
  // Waits for the lock.
  static FileLock Acquire(const QString& lockPath);
  // None when someone else holds it.
  static std::optional<FileLock> TryAcquire(const QString& lockPath);

 private:
  explicit FileLock(common::UniqueFd fd) : fd_(std::move(fd)) {}
  static common::UniqueFd OpenLockFile(const QString& lockPath);
  common::UniqueFd fd_;
};

}  // namespace exchange

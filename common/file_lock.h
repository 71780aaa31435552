// An exclusive advisory lock (flock) on a lock file beside the file it guards. The lock file
// stays in place: deleting it would let two holders lock two different files. Released when the
// holder is dropped or its process ends, crashes included.
#pragma once

#include <optional>
#include <string>

#include "common/unique_fd.h"

namespace common {

class FileLock {
 public:
  // Waits for the lock. Failures throw std::system_error naming the lock file, the system's
  // error as its code.
  static FileLock Acquire(const std::string& lockPath);
  // None when someone else holds it.
  static std::optional<FileLock> TryAcquire(const std::string& lockPath);

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  static UniqueFd OpenLockFile(const std::string& lockPath);
  UniqueFd fd_;
};

}  // namespace common

// A named mutex between processes of one user: an exclusive lock on a file named after the
// mutex in the private runtime folder. The lock dies with the process, however it ends.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "common/file_lock.h"

namespace win {

constexpr uint32_t kErrorAlreadyExists = 183;

class NamedMutex {
 public:
  explicit NamedMutex(const QString& name);
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // 0 when this process now holds the name, kErrorAlreadyExists when another live process does,
  // or another system error code when the lock file could not be made.
  uint32_t creationError() const { return creationError_; }
  bool held() const { return lock_.has_value(); }

 private:
  std::optional<common::FileLock> lock_;
  uint32_t creationError_ = 0;
};

}  // namespace win

/*
 * Opens or creates the lock file and takes an exclusive flock on it, either waiting or giving up
 * at once; the descriptor then moves into the FileLock, so the lock lasts exactly as long as that
 * object.
 */
#include "platform/exchange/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace exchange {

common::UniqueFd FileLock::OpenLockFile(const QString& lockPath) {
  common::UniqueFd fd(::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid())
    throw std::runtime_error("cannot open the lock file " + lockPath.toStdString() + ": " + strerror(errno));
  return fd;
}

FileLock FileLock::Acquire(const QString& lockPath) {
  common::UniqueFd fd = OpenLockFile(lockPath);
  // A wait broken by a signal is retried; any other failure throws.
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    throw std::runtime_error("cannot lock " + lockPath.toStdString() + ": " + strerror(errno));
  }
  return FileLock(std::move(fd));
}

std::optional<FileLock> FileLock::TryAcquire(const QString& lockPath) {
  common::UniqueFd fd = OpenLockFile(lockPath);
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return FileLock(std::move(fd));
  // Only EWOULDBLOCK means another holder; other errors throw.
  if (errno == EWOULDBLOCK) return std::nullopt;
  throw std::runtime_error("cannot lock " + lockPath.toStdString() + ": " + strerror(errno));
}

}  // namespace exchange

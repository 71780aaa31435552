/*
 * Opens or creates the lock file and takes flock's exclusive lock on it, waiting or not; the
 * FileLock returned owns the descriptor, and closing that descriptor releases the lock.
 */
#include "common/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace common {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

UniqueFd FileLock::OpenLockFile(const std::string& lockPath) {
  UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) Fail("cannot open the lock file " + lockPath);
  return fd;
}

FileLock FileLock::Acquire(const std::string& lockPath) {
  UniqueFd fd = OpenLockFile(lockPath);
  // A signal that interrupts the wait restarts it instead of failing.
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    Fail("cannot lock " + lockPath);
  }
  return FileLock(std::move(fd));
}

std::optional<FileLock> FileLock::TryAcquire(const std::string& lockPath) {
  UniqueFd fd = OpenLockFile(lockPath);
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return FileLock(std::move(fd));
  // EWOULDBLOCK means another holder has the lock; any other error throws.
  if (errno == EWOULDBLOCK) return std::nullopt;
  Fail("cannot lock " + lockPath);
}

}  // namespace common

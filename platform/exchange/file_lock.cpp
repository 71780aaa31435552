#include "platform/exchange/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace exchange {

int FileLock::OpenLockFile(const QString& lockPath) {
  int fd = ::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot open the lock file " + lockPath.toStdString() + ": " + strerror(errno));
  return fd;
}

FileLock FileLock::Acquire(const QString& lockPath) {
  int fd = OpenLockFile(lockPath);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    ::close(fd);
    throw std::runtime_error("cannot lock " + lockPath.toStdString() + ": " + strerror(error));
  }
  return FileLock(fd);
}

std::optional<FileLock> FileLock::TryAcquire(const QString& lockPath) {
  int fd = OpenLockFile(lockPath);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileLock(fd);
  int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return std::nullopt;
  throw std::runtime_error("cannot lock " + lockPath.toStdString() + ": " + strerror(error));
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

}  // namespace exchange

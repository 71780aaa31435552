#include "platform/groupwise/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/unique_fd.h"
#include "platform/com/exceptions.h"

namespace groupwise {
void RaiseWriteFailure(const QString& path, int error) {
  throw com::DispatchException(
      QStringLiteral("The file %1 cannot be written: %2.").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

int CreateFileOrRaise(const QString& path) {
  if (path.isEmpty()) throw com::DispatchException(QStringLiteral("No file name was given."));
  QByteArray native = path.toLocal8Bit();
  int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) RaiseWriteFailure(path, errno);
  return fd;
}

void WriteFileOrRaise(const QString& path, const QByteArray& data) {
  common::UniqueFd fd(CreateFileOrRaise(path));
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), at, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) RaiseWriteFailure(path, written < 0 ? errno : EIO);
    at += written;
    left -= written;
  }
  if (!fd.Close()) RaiseWriteFailure(path, errno);
}

}  // namespace groupwise

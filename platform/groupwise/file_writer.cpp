/*
 * Creates and writes files for the API's save calls, turning each failure into a
 * com::DispatchException whose text names the path and the system's reason. CreateFileOrRaise
 * opens the file, and WriteAll loops until every byte is out. WriteFileOrRaise chains the two,
 * then closes the file and checks the close.
 */
#include "platform/groupwise/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/shown_value.h"
#include "common/unique_fd.h"
#include "platform/com/exceptions.h"

namespace groupwise {
void RaiseWriteFailure(const QString& path, int error) {
  throw com::DispatchException(
      QStringLiteral("The file %1 cannot be written: %2.")
          .arg(ShownValue(path), QString::fromLocal8Bit(std::strerror(error))));
}

int CreateFileOrRaise(const QString& path) {
  if (path.isEmpty()) throw com::DispatchException(QStringLiteral("No file name was given."));
  QByteArray native = path.toLocal8Bit();
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link, and O_TRUNC empties
  // an existing file. The mode 0666 is narrowed by the umask.
  int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) RaiseWriteFailure(path, errno);
  return fd;
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that returns zero for a nonzero size is turned into EIO, so the loop cannot spin
    // forever.
    if (written <= 0) return written < 0 ? errno : EIO;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

void WriteFileOrRaise(const QString& path, const QByteArray& data) {
  common::UniqueFd fd(CreateFileOrRaise(path));
  if (const int error = WriteAll(fd.get(), data.constData(), static_cast<size_t>(data.size())))
    RaiseWriteFailure(path, error);
  // A failed close raises as well, so the path is never reported as saved when close returns an
  // error.
  if (!fd.Close()) RaiseWriteFailure(path, errno);
}

}  // namespace groupwise

#include "platform/groupwise/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/unique_fd.h"
#include "platform/com/exceptions.h"

namespace groupwise {
namespace {

[[noreturn]] void Fail(const QString& path, int error) {
  throw com::DispatchException(
      QStringLiteral("The file %1 cannot be written: %2.").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

}  // namespace

void WriteFileOrRaise(const QString& path, const QByteArray& data) {
  if (path.isEmpty()) throw com::DispatchException(QStringLiteral("No file name was given."));
  QByteArray native = path.toLocal8Bit();
  common::UniqueFd fd(::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) Fail(path, errno);
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), at, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(path, written < 0 ? errno : EIO);
    at += written;
    left -= written;
  }
  if (!fd.Close()) Fail(path, errno);
}

}  // namespace groupwise

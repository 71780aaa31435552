#include "platform/exchange/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <QFileInfo>
#include <stdexcept>
#include <string>

namespace exchange {
namespace {

[[noreturn]] void Fail(const std::string& doing, const QString& path, int error) {
  throw std::runtime_error(doing + " " + path.toStdString() + ": " + strerror(error));
}

void WriteAll(int fd, const QByteArray& content, const QString& path) {
  const char* at = content.constData();
  qsizetype left = content.size();
  while (left > 0) {
    ssize_t written = ::write(fd, at, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("cannot write", path, written < 0 ? errno : EIO);
    at += written;
    left -= written;
  }
}

}  // namespace

void WriteFileAtomically(const QString& path, const QByteArray& content) {
  QByteArray target = path.toLocal8Bit();
  QByteArray temporary = target + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail("cannot create a file beside", path, errno);
  try {
    WriteAll(fd, content, path);
    if (::fsync(fd) != 0) Fail("cannot flush", path, errno);
    if (::close(fd) != 0) {
      fd = -1;
      Fail("cannot close", path, errno);
    }
    fd = -1;
    if (::rename(temporary.constData(), target.constData()) != 0) Fail("cannot replace", path, errno);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.constData());
    throw;
  }
  QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
  int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace exchange

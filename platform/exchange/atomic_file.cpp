#include "platform/exchange/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <QFileInfo>
#include <stdexcept>
#include <string>

#include "common/unique_fd.h"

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
  common::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) Fail("cannot create a file beside", path, errno);
  try {
    WriteAll(fd.get(), content, path);
    if (::fsync(fd.get()) != 0) Fail("cannot flush", path, errno);
    if (!fd.Close()) Fail("cannot close", path, errno);
    if (::rename(temporary.constData(), target.constData()) != 0) Fail("cannot replace", path, errno);
  } catch (...) {
    fd.Reset();
    ::unlink(temporary.constData());
    throw;
  }
  QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
  common::UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace exchange

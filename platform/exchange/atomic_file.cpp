/*
 * Writes the new content into a file beside the target, unnamed through O_TMPFILE where the
 * filesystem allows and otherwise created as path plus ".new". It flushes that file, gives an
 * unnamed one the ".new" name, closes it, renames it over the target, then flushes the folder. On
 * any failure up to the rename, the descriptor is closed and the ".new" name removed before the
 * exception goes on.
 */
#include "platform/exchange/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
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

// Loops over short writes and retries on EINTR; a write of zero bytes counts as EIO so the loop
// cannot spin.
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
  const QByteArray target = path.toLocal8Bit();
  const QByteArray named = target + ".new";
  const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
  common::UniqueFd fd(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  const bool unnamed = fd.valid();
  // O_NOFOLLOW makes the open fail if the ".new" path is a symbolic link.
  if (!unnamed) fd.Reset(::open(named.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) Fail("cannot create a file beside", path, errno);
  try {
    WriteAll(fd.get(), content, path);
    if (::fsync(fd.get()) != 0) Fail("cannot flush", path, errno);
    if (unnamed) {
      // What a writer killed before its rename left is taken over.
      ::unlink(named.constData());
      // linkat through /proc/self/fd with AT_SYMLINK_FOLLOW gives the unnamed file a name. It
      // fails if that name exists, hence the unlink above.
      const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
      if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) != 0)
        Fail("cannot name the file beside", path, errno);
    }
    if (!fd.Close()) Fail("cannot close", path, errno);
    if (::rename(named.constData(), target.constData()) != 0) Fail("cannot replace", path, errno);
  } catch (...) {
    fd.Reset();
    ::unlink(named.constData());
    throw;
  }
  common::UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace exchange

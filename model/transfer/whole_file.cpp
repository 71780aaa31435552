#include "model/transfer/whole_file.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/unique_fd.h"

namespace {

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) return false;
  QByteArray native = QFile::encodeName(path);
  // Non-blocking only so that a pipe in the file's place cannot stall the open; it is refused.
  common::UniqueFd fd(
      ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  struct stat st {};
  // Not ours to write into, nor to remove.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bool written = WriteAll(fd.get(), bytes);
  if (!fd.Close()) written = false;
  if (!written) ::unlink(native.constData());
  return written;
}

bool ReadWholeFile(const QString& path, QByteArray& bytes) {
  if (path.isEmpty()) return false;
  common::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat st {};
  // Only a regular file has a size to trust; a device or pipe could feed bytes without end.
  bool ok = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    bytes.truncate(got);  // a file that shrank while being read is short, and reads as such
  }
  return ok;
}

/*
 * Builds the user's private runtime folder from XDG_RUNTIME_DIR or TMPDIR and makes it and its
 * sub-folders on demand. Each one is refused unless it is a real folder owned by the user and
 * closed to others. Every call repeats all checks, so PrivateSubFolder verifies the base before
 * its child.
 */
#include "platform/win/private_folder.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

bool EnsurePrivateFolder(const QByteArray& path, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("%1: %2").arg(QFile::decodeName(path), why);
    return false;
  };
  // Looked at first: the folder is there on every call but the first, and a refused mkdir
  // costs more than the look.
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) {
    // Any error other than absence is reported instead of creating anything.
    if (errno != ENOENT) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // EEXIST means another process made it between the look and the mkdir; the second lstat then
    // checks what was made.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
      return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::lstat(path.constData(), &st) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (S_ISLNK(st.st_mode)) return fail(QStringLiteral("is a symbolic link"));
  if (!S_ISDIR(st.st_mode)) return fail(QStringLiteral("is not a folder"));
  if (st.st_uid != ::getuid()) return fail(QStringLiteral("belongs to another user"));
  // Extra bits, as in mode 0755, are tightened to 0700 instead of refused.
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
    return fail(QStringLiteral("cannot be closed to other users"));
  return true;
}

}  // namespace

QString PrivateRuntimeFolder(QString* error) {
  QByteArray base;
  QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  // A relative value is ignored in favour of the temporary folder.
  if (!runtime.isEmpty() && runtime.startsWith('/')) {
    base = runtime + "/kelvara";
  } else {
    QByteArray tmp = qgetenv("TMPDIR");
    if (tmp.isEmpty() || !tmp.startsWith('/')) tmp = "/tmp";
    while (tmp.size() > 1 && tmp.endsWith('/')) tmp.chop(1);
    base = tmp + "/kelvara-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
  }
  if (!EnsurePrivateFolder(base, error)) return {};
  return QFile::decodeName(base);
}

QString PrivateSubFolder(const QString& name, QString* error) {
  QString base = PrivateRuntimeFolder(error);
  if (base.isEmpty()) return {};
  QString path = base + u'/' + name;
  if (!EnsurePrivateFolder(QFile::encodeName(path), error)) return {};
  return path;
}

}  // namespace win

#include "model/helpers/folders.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "common/shown_value.h"
#include "model/helpers/file_names.h"
#include "platform/win/private_folder.h"
#include "platform/win/program_path.h"

QString WithoutTrailingSeparators(QString path) {
  while (path.endsWith(u'/')) path.chop(1);
  return path;
}

bool PathExists(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat st {};
  // lstat: a dangling link still occupies the name, so nothing is ever written through it.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString GetTempFolder() { return win::PrivateRuntimeFolder(); }

QString GetProgramFolder() {
  QString executable = win::ExecutablePath();
  qsizetype slash = executable.lastIndexOf(u'/');
  if (slash < 0) return {};
  return WithoutTrailingSeparators(executable.left(slash));
}

qsizetype PathBytes(const QString& path) { return QFile::encodeName(path).size(); }

QString CreateSubFolder(QString parent, const QString& name) {
  QString leaf = CutToUtf8Bytes(RemoveInvalidFileNameChars(name), kMaxComponentBytes);
  QString path = WithoutTrailingSeparators(std::move(parent)) + u'/' + leaf;
  if (!PathExists(path)) ::mkdir(QFile::encodeName(path).constData(), 0777);
  return path;
}

QString MakeFolder(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  const auto failure = [&path](const QString& why) {
    return QStringLiteral("The folder \"%1\" could not be made: %2.").arg(ShownValue(path), why);
  };
  if (::mkdir(encoded.constData(), 0777) == 0) return {};
  const int error = errno;
  struct stat st {};
  // A link to a folder serves as the folder, as the target the user picks may be one.
  if (error == EEXIST && ::stat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  if (error == EEXIST) return failure(QStringLiteral("something that is not a folder has its name"));
  return failure(QString::fromLocal8Bit(std::strerror(error)));
}

QString CreateFolderForPath(QString path) {
  path = WithoutTrailingSeparators(std::move(path));
  // The leading "/" plays the part of a drive's root: "/data" is "data" below the empty root.
  qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return CreateSubFolder(path, QString());
  return CreateSubFolder(path.left(slash), path.mid(slash + 1));
}

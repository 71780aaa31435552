#include "model/helpers/folders.h"

#include <QFile>
#include <sys/stat.h>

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

namespace {

// A cut can leave "." or ".." as the last component, which would name the parent instead.
QString GuardLastComponent(QString path) {
  qsizetype slash = path.lastIndexOf(u'/');
  QStringView last = QStringView(path).mid(slash + 1);
  if (last == u"." || last == u"..") path = path.left(slash + 1) + u'_';
  return path;
}

}  // namespace

QString CreateSubFolder(QString parent, const QString& name) {
  QString leaf = CutToUtf8Bytes(RemoveInvalidFileNameChars(name), kMaxComponentBytes);
  QString path = WithoutTrailingSeparators(std::move(parent)) + u'/' + leaf;
  if (path.size() > kMaxPathUnits) path = GuardLastComponent(WithoutTrailingSeparators(CutToUnits(path, kMaxPathUnits)));
  if (!PathExists(path)) ::mkdir(QFile::encodeName(path).constData(), 0777);
  return path;
}

QString CreateFolderForPath(QString path) {
  path = WithoutTrailingSeparators(std::move(path));
  // The leading "/" plays the part of a drive's root: "/data" is "data" below the empty root.
  qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return CreateSubFolder(path, QString());
  return CreateSubFolder(path.left(slash), path.mid(slash + 1));
}

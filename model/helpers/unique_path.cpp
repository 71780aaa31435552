#include "model/helpers/unique_path.h"

#include "model/helpers/file_names.h"
#include "model/helpers/folders.h"

namespace {

// Extensions longer than this are not extensions; the cut leaves the name room in its component.
constexpr qsizetype kMaxExtensionBytes = 128;

QString JoinFilePath(const QString& folder, const QString& name, const QString& extension) {
  QString path = folder + u'/' + name;
  if (!extension.isEmpty()) path += u'.' + extension;
  return path;
}

qsizetype Utf8Size(const QString& text) { return text.toUtf8().size(); }

// The name with the counter, cut so that name, counter and extension fit one component.
QString CandidateName(const QString& name, const QString& counter, const QString& extension) {
  qsizetype room = kMaxComponentBytes - Utf8Size(counter) - (extension.isEmpty() ? 0 : 1 + Utf8Size(extension));
  return CutToUtf8Bytes(name, room) + counter;
}

}  // namespace

QString BuildUniqueFilePath(const QString& folder, QString& name, QString& extension) {
  name = RemoveInvalidFileNameChars(name);
  extension = CutToUtf8Bytes(RemoveInvalidFileNameCharsKeepDots(extension), kMaxExtensionBytes);
  if (name.isEmpty()) name = QStringLiteral("Unknown");
  while (extension.startsWith(u'.')) extension.remove(0, 1);
  while (extension.endsWith(u'.')) extension.chop(1);

  QString target = folder.startsWith(u'/') ? CreateFolderForPath(folder) : CreateSubFolder(GetProgramFolder(), folder);

  if (JoinFilePath(target, name, extension).size() > kMaxPathUnits) {
    // 239, not 240: the path keeps the length the names always had.
    qsizetype room = 239 - extension.size() - target.size();
    if (room > 0) name = CutToUnits(name, room);
  }

  // The exact path is tested: a cut can leave blanks at the end of the name or the start of the
  // extension, which a trimmed test would not see, and the file there would be overwritten.
  QString candidate = CandidateName(name, QString(), extension);
  for (qint64 counter = 1; PathExists(JoinFilePath(target, candidate, extension)); ++counter)
    candidate = CandidateName(name, QString::number(counter), extension);
  name = candidate;
  return JoinFilePath(target, name, extension);
}

bool FileExists(QString folder, QString name, QString extension) {
  folder = folder.trimmed();
  name = name.trimmed();
  extension = extension.trimmed();
  if (name.isEmpty() || folder.isEmpty()) return false;
  return PathExists(JoinFilePath(WithoutTrailingSeparators(folder), name, extension));
}

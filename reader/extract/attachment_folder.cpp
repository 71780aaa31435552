/*
 * Chooses where extracted attachment files go and what they are called: GetAttPath picks the
 * folder, ReplaceInvalidFileNameChars and OnDiskFileName turn an attachment name into one the file
 * system takes, and NewGuidFilePath makes names that no other file shares. The last two helpers
 * remove a file and measure one.
 */
#include "reader/extract/attachment_folder.h"

#include <QFileInfo>

#include "model/helpers/file_names.h"
#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "model/item/owned_file.h"
#include "reader/session/gw_session.h"

namespace reader {

QString GetAttPath(CQvGWSession& session) {
  session.WriteLog(QStringLiteral("Start GetAttpath"));
  // A trace set for the thread with a folder wins outright; then no folder is created here.
  if (const AheadTrace* trace = CQvGWSession::ThreadAheadTrace(); trace && !trace->fileFolder.isEmpty()) {
    session.WriteLog(QStringLiteral("End GetAttpath"));
    return trace->fileFolder;
  }
  QString temp = GetTempFolder();
  QString folder;
  if (!temp.isEmpty()) {
    folder = WithoutTrailingSeparators(temp) + QStringLiteral("/GWAttachment");
    CreateFolderForPath(folder);
  }
  session.WriteLog(QStringLiteral("End GetAttpath"));
  return folder;
}

QString ReplaceInvalidFileNameChars(const QString& text) {
  QString cleaned = text;
  for (QChar& c : cleaned) {
    switch (c.unicode()) {
      // Only these nine characters change; control characters and anything else stay.
      case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
        c = u'_';
        break;
      default:
        break;
    }
  }
  return cleaned;
}

QString OnDiskFileName(const QString& cleanedName, const QString& fallback) {
  QString name = cleanedName;
  if (name.isEmpty()) name = fallback;
  // These two become "_", not the fallback.
  if (name == QStringLiteral(".") || name == QStringLiteral("..")) name = QStringLiteral("_");
  // The extension matters most to whoever opens the file, so a cut keeps it when it is short.
  if (name.toUtf8().size() > kMaxComponentBytes) {
    qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 leaves ".profile" without an extension, and an extension of more than 16 characters,
    // dot included, is not kept. With a 300-byte "report….pdf", ".pdf" stays and the stem is cut
    // to kMaxComponentBytes minus 4 bytes.
    QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    name = CutToUtf8Bytes(name.left(name.size() - extension.size()),
                          kMaxComponentBytes - extension.toUtf8().size()) + extension;
  }
  return name;
}

QString NewGuidFilePath(const QString& folder, const QString& suffix) {
  return folder + u'/' + NewGuidString() + suffix;
}

void RemoveUnreferencedFile(const QString& path) {
  if (!path.isEmpty()) RemoveOwnedFile(path);
}

qint64 FileSizeOrMinusOne(const QString& path) {
  QFileInfo info(path);
  // An empty path, a folder or a symbolic link all count as no file.
  if (path.isEmpty() || !info.exists() || !info.isFile() || info.isSymLink()) return -1;
  return info.size();
}

}  // namespace reader

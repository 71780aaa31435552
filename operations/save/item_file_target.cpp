#include "operations/save/item_file_target.h"

#include <QFileInfo>

#include "common/shown_value.h"
#include "model/helpers/file_names.h"
#include "model/helpers/folders.h"
#include "model/helpers/unique_path.h"
#include "model/item/item_info.h"
#include "operations/save/folder_chain.h"
#include "operations/run/item_failure_reason.h"
#include "operations/save/item_date_folder_name.h"

namespace {

// A created level counts only when it is the folder or below it: a path cut at the length limit
// can name a folder beside it.
QString InsideOr(const QString& created, const QString& folder) {
  return IsInsideFolder(created, folder) ? created : folder;
}

}  // namespace

QString SaveFolderTarget(const QString& targetFolder, bool byFolderName, const QStringList& sourceLevels) {
  if (!byFolderName || sourceLevels.isEmpty()) return targetFolder;
  QString path = targetFolder;
  for (const QString& level : sourceLevels) path += u'/' + RemoveInvalidFileNameChars(level);
  const QString chain = CreateFolderChain(path);
  if (chain.isEmpty()) return targetFolder;
  return InsideOr(chain, targetFolder);
}

QString ItemDateFolder(const QString& folder, bool byMessageDate, const QString& dateFormat,
                       const ST_GW_ITEM_INFO& record) {
  if (!byMessageDate) return folder;
  // Cleaned before it is joined: the "/" of a date must not become a separator.
  const QString dateText = RemoveInvalidFileNameChars(FormatItemDateFolderName(record, dateFormat));
  if (dateText.isEmpty()) return folder;
  const QString dated = CreateFolderForPath(folder + u'/' + dateText);
  if (dated.isEmpty()) return folder;
  return InsideOr(dated, folder);
}

QString ItemFilePath(const QString& folder, const QString& subject, const QString& extension,
                     const QString& targetFolder) {
  QString name = subject;
  QString fileExtension = extension;
  const QString path = BuildUniqueFilePath(folder, name, fileExtension);
  if (!IsInsideFolder(QFileInfo(path).path(), targetFolder)) return {};
  return path;
}

QString NoItemFilePathReason(const QString& folder) {
  return ItemFailureReason(QStringLiteral("The item has no place inside the target folder"), ShownValue(folder));
}

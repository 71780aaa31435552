#include "operations/save/item_file_target.h"

#include <QFileInfo>

#include "common/shown_value.h"
#include "model/helpers/file_names.h"
#include "model/helpers/folder_paths.h"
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

// One level below targetFolder per source level, each cleaned on its own.
QString LevelsBelow(const QString& targetFolder, const QStringList& sourceLevels) {
  QString path = targetFolder;
  for (const QString& level : sourceLevels) path += u'/' + RemoveInvalidFileNameChars(level);
  return path;
}

bool ByLevels(const RunFolderNode& folder, bool byFolderName) { return byFolderName && !folder.text.isEmpty(); }

// The mailbox, then the folders by the names that tell siblings of one name apart on disk.
QStringList SourceLevels(const RunFolderNode& folder) {
  const QList<ReaderLevel> readerLevels = SplitReaderPath(folder.folderPath);
  QStringList levels{readerLevels.isEmpty() ? QString() : readerLevels.first().name};
  if (!folder.paths.savedPath.isEmpty()) levels += folder.paths.savedPath.split(kFolderPathSeparator);
  return levels;
}

}  // namespace

QString SaveFolderTarget(const QString& targetFolder, bool byFolderName, const QStringList& sourceLevels) {
  if (!byFolderName || sourceLevels.isEmpty()) return targetFolder;
  const QString chain = CreateFolderChain(LevelsBelow(targetFolder, sourceLevels));
  if (chain.isEmpty()) return targetFolder;
  return InsideOr(chain, targetFolder);
}

RunFolderRow MakeSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName) {
  return {folder.folderPath, SaveFolderTarget(targetFolder, ByLevels(folder, byFolderName), SourceLevels(folder))};
}

RunFolderRow NotExportedSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName) {
  return {folder.folderPath,
          ByLevels(folder, byFolderName) ? LevelsBelow(targetFolder, SourceLevels(folder)) : targetFolder};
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

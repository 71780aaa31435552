/*
 * Maps a run's source folders and items onto paths below the user's target folder. A folder row is
 * built from the mailbox's disk name followed by the saved path's levels. SaveFolderTarget makes
 * each level in turn and stops at the first that fails, so items never land in a partial chain.
 * For each item, ItemDateFolder adds an optional date level, and ItemFilePath picks a unique file
 * name, refusing a path outside the target or longer than kMaxPathBytes.
 */
#include "operations/save/item_file_target.h"

#include <QFileInfo>

#include "common/shown_value.h"
#include "model/helpers/disk_folder_names.h"
#include "model/helpers/file_names.h"
#include "model/helpers/folder_paths.h"
#include "model/helpers/folders.h"
#include "model/helpers/unique_path.h"
#include "model/item/item_info.h"
#include "operations/save/folder_chain.h"
#include "operations/run/item_failure_reason.h"
#include "operations/save/item_date_folder_name.h"

namespace {

// One level below targetFolder per disk level.
QString LevelsBelow(const QString& targetFolder, const QStringList& diskLevels) {
  // Trailing separators are dropped so each joined level adds exactly one slash.
  QString path = WithoutTrailingSeparators(targetFolder);
  for (const QString& level : diskLevels) path += u'/' + level;
  return path;
}

// The mailbox, then the folders by their names on disk.
QStringList DiskLevels(const RunFolderNode& folder) {
  QStringList levels{MailboxDiskName(folder.folderPath)};
  // An empty saved path adds no levels, leaving the mailbox alone.
  if (!folder.paths.savedPath.isEmpty()) levels += folder.paths.savedPath.split(kFolderPathSeparator);
  return levels;
}

}  // namespace

QString MailboxDiskName(const QString& folderPath) {
  const QList<ReaderLevel> levels = SplitReaderPath(folderPath);
  // A path with no levels gives DiskFolderName an empty name.
  return DiskFolderName(levels.isEmpty() ? QString() : levels.first().name);
}

SaveFolder SaveFolderTarget(const QString& targetFolder, bool byFolderName, const QStringList& diskLevels) {
  if (!byFolderName || diskLevels.isEmpty()) return {targetFolder, {}};
  // The target's own levels first: a target typed or named by the run need not be there yet.
  const QStringList levels = targetFolder.split(u'/', Qt::SkipEmptyParts) + diskLevels;
  SaveFolder folder;
  for (const QString& level : levels) {
    // A relative target stays relative; with a leading slash every level starts with one, e.g.
    // target "/t" and level "box" give "/t", then "/t/box".
    folder.path += folder.path.isEmpty() && !targetFolder.startsWith(u'/') ? level : u'/' + level;
    // Each prefix is made in order; on the first failure the loop stops with path at the level
    // that failed.
    folder.failure = MakeFolder(folder.path);
    if (!folder.failure.isEmpty()) break;
  }
  return folder;
}

RunFolderRow MakeSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName,
                               QString& failure) {
  const SaveFolder made = SaveFolderTarget(targetFolder, byFolderName, DiskLevels(folder));
  failure = made.failure;
  // On failure the row still names where the folder would be, built from the levels rather than
  // the partly made path.
  return {folder.folderPath, made.failure.isEmpty() ? made.path : LevelsBelow(targetFolder, DiskLevels(folder))};
}

RunFolderRow NotExportedSaveFolderRow(const RunFolderNode& folder, const QString& targetFolder, bool byFolderName) {
  // Only names the folder; nothing is made on disk.
  return {folder.folderPath, byFolderName ? LevelsBelow(targetFolder, DiskLevels(folder)) : targetFolder};
}

QString ItemDateFolder(const QString& folder, bool byMessageDate, const QString& dateFormat,
                       const ST_GW_ITEM_INFO& record) {
  if (!byMessageDate) return folder;
  // Cleaned before it is joined: the "/" of a date must not become a separator.
  const QString dateText = RemoveInvalidFileNameChars(FormatItemDateFolderName(record, dateFormat));
  // A date text that cleans to nothing adds no level.
  if (dateText.isEmpty()) return folder;
  return CreateSubFolder(folder, dateText);
}

QString ItemFilePath(const QString& folder, const QString& subject, const QString& extension,
                     const QString& targetFolder, QString& failure) {
  // The folder is made before a name is sought in it; if that fails there is no path.
  failure = MakeFolder(folder);
  if (!failure.isEmpty()) return {};
  QString name = subject;
  QString fileExtension = extension;
  const QString path = BuildUniqueFilePath(folder, name, fileExtension);
  // The file's own folder is checked against the target, which catches any name that led outside
  // it.
  if (!IsInsideFolder(QFileInfo(path).path(), targetFolder)) {
    failure = ItemFailureReason(QStringLiteral("The item has no place inside the target folder"), ShownValue(folder));
    return {};
  }
  // Measured in bytes of the path, not in characters.
  if (PathBytes(path) > kMaxPathBytes) {
    failure = ItemFailureReason(
        QStringLiteral("The item's file has no room in its folder, whose path leaves too little of the %1 bytes a path may hold")
            .arg(kMaxPathBytes),
        ShownValue(folder));
    return {};
  }
  return path;
}

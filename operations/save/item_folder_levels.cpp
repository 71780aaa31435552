#include "operations/save/item_folder_levels.h"

#include "model/helpers/file_names.h"
#include "model/helpers/folders.h"

QString SubjectFolderName(const QString& subject) {
  const QString trimmed = subject.trimmed();
  return trimmed.isEmpty() ? QStringLiteral("Unknown") : trimmed;
}

QString AddItemFolderLevel(const QString& folder, const QString& name) {
  if (RemoveInvalidFileNameChars(name).isEmpty()) return folder;
  // One component: CreateSubFolder cleans the separators out of the name instead of reading
  // them as further levels.
  const QString level = CreateSubFolder(folder, name);
  return level.isEmpty() ? folder : level;
}

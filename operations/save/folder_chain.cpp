/*
 * Tests by path text alone whether a folder lies within a base folder.
 */
#include "operations/save/folder_chain.h"

#include <QDir>

bool IsInsideFolder(const QString& folder, const QString& base) {
  if (folder.isEmpty() || base.isEmpty()) return false;
  const QString cleanFolder = QDir::cleanPath(folder);
  const QString cleanBase = QDir::cleanPath(base);
  if (cleanFolder == cleanBase) return true;
  // The added slash keeps "/a/bc" from counting as inside "/a/b".
  return cleanFolder.startsWith(cleanBase.endsWith(u'/') ? cleanBase : cleanBase + u'/');
}

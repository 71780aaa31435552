#include "operations/save/folder_chain.h"

#include <QDir>

#include "model/helpers/folders.h"

QString CreateFolderChain(const QString& path) {
  const qsizetype first = path.indexOf(u'/');
  if (first < 0) return {};
  QString chain = path.left(first);
  QString remainder = path.mid(first + 1);
  for (qsizetype next = remainder.indexOf(u'/'); next > 0; next = remainder.indexOf(u'/')) {
    chain = CreateSubFolder(chain, remainder.left(next));
    remainder = remainder.mid(next + 1);
  }
  // An empty level leaves a leading "/" here; the cleaning of the last level removes it.
  if (!remainder.isEmpty()) chain = CreateSubFolder(chain, remainder);
  return chain;
}

bool IsInsideFolder(const QString& folder, const QString& base) {
  if (folder.isEmpty() || base.isEmpty()) return false;
  const QString cleanFolder = QDir::cleanPath(folder);
  const QString cleanBase = QDir::cleanPath(base);
  if (cleanFolder == cleanBase) return true;
  return cleanFolder.startsWith(cleanBase.endsWith(u'/') ? cleanBase : cleanBase + u'/');
}

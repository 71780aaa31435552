#include "operations/attach/folder_chain.h"

#include <QStringList>

#include "model/helpers/folders.h"

QString CreateFolderChain(const QString& path) {
  // The leading "/" stands where a drive would: the root is kept, never created.
  if (!path.startsWith(u'/')) return {};
  const QStringList levels = path.mid(1).split(u'/', Qt::SkipEmptyParts);
  if (levels.isEmpty()) return {};
  QString chain;
  for (const QString& level : levels) chain = CreateSubFolder(chain, level);
  return chain;
}

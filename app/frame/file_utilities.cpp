#include "app/frame/file_utilities.h"

#include <QDir>

#include "model/helpers/folders.h"

void DeleteFolder(const QString& folderPath) {
  const QString path = folderPath.trimmed();
  if (path.isEmpty()) return;
  const QString absolute = path.startsWith(u'/') ? path : GetProgramFolder() + "/" + path;
  // Links inside are removed as links; their targets stay.
  QDir(absolute).removeRecursively();
}

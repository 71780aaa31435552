#include "model/item/owned_file.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

void RemoveOwnedFile(const QString& path) {
  if (path.isEmpty()) return;
  QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  // A link is removed itself; whatever it points at is not the record's.
  ::unlink(native.constData());
}

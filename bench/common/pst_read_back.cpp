/*
 * Opens each file with the PST store reader and walks its folders depth first from the top of the
 * personal folders. Each subfolder adds one to the folder count, and each folder's messages add to
 * the message count. A throw ends only that file's walk, and any counts taken from the file before
 * the throw stay in the total.
 */
#include "bench/common/pst_read_back.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <functional>

#include "formats/pst/messaging/store.h"

namespace bench {

QStringList PstFilesIn(const QString& folder) {
  QStringList files;
  QDirIterator found(folder, {QStringLiteral("*.pst")}, QDir::Files);
  while (found.hasNext()) files << found.next();
  return files;
}

PstContent ReadBack(const QStringList& paths) {
  PstContent content;
  for (const QString& path : paths) {
    try {
      auto store = pst::messaging::Store::Open(QFile::encodeName(path).toStdString(), false);
      std::function<void(pst::ndb::Nid)> walk = [&](pst::ndb::Nid folder) {
        content.messages += static_cast<int>(store->Messages(folder).size());
        for (const pst::messaging::FolderInfo& sub : store->SubFolders(folder)) {
          ++content.folders;
          walk(sub.id);
        }
      };
      // The top folder's own messages are counted, but the top folder itself does not count as a
      // folder.
      walk(store->IpmSubtree());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s cannot be read back: %s\n", qPrintable(path), e.what());
    }
  }
  return content;
}

}  // namespace bench

#include "model/helpers/disk_folder_names.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

#include "model/helpers/file_names.h"
#include "model/helpers/unique_path.h"

namespace {

QString Comparable(const QString& diskName) { return diskName.toCaseFolded(); }

}  // namespace

QString DiskFolderName(const QString& name) {
  // Trimmed again after the cut: a blank the cut leaves at the end would make two names of one.
  const QString disk = CutToUtf8Bytes(RemoveInvalidFileNameChars(name), kMaxComponentBytes).trimmed();
  return disk.isEmpty() ? QStringLiteral("Unknown") : disk;
}

QStringList DiskFolderNames(const QStringList& siblings) {
  QStringList names(siblings.size());
  QStringList diskNames;
  diskNames.reserve(siblings.size());
  for (const QString& sibling : siblings) diskNames << DiskFolderName(sibling);

  QSet<QString> taken;
  std::vector<qsizetype> numbered;
  for (const bool ownName : {true, false}) {
    for (qsizetype i = 0; i < siblings.size(); ++i) {
      if ((diskNames[i] == siblings[i]) != ownName) continue;
      const QString comparable = Comparable(diskNames[i]);
      if (taken.contains(comparable)) {
        numbered.push_back(i);
        continue;
      }
      taken.insert(comparable);
      names[i] = diskNames[i];
    }
  }
  std::sort(numbered.begin(), numbered.end());
  // Where numbering of each name goes on: many siblings of one name cost one look each.
  QHash<QString, qint64> nextCounter;
  for (const qsizetype i : numbered) {
    qint64& counter = nextCounter[Comparable(diskNames[i])];
    QString candidate;
    do candidate = NumberedName(diskNames[i], ++counter);
    while (taken.contains(Comparable(candidate)));
    taken.insert(Comparable(candidate));
    names[i] = candidate;
  }
  return names;
}

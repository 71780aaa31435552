#include "model/helpers/folder_paths.h"

#include <QRegularExpression>

QString ComparableFolderName(QString name) {
  if (name.trimmed().isEmpty()) name = QStringLiteral("Unknown");
  qsizetype lead = 0;
  while (lead < name.size() && name.at(lead).isSpace()) ++lead;
  return name.mid(lead).toUpper();
}

QString ReaderPathLevel(const QString& name, int occurrence) {
  if (occurrence <= 1) return name;
  return name + kFolderOccurrenceMarker + QString::number(occurrence);
}

ReaderLevel SplitReaderLevel(const QString& level) {
  const qsizetype marker = level.lastIndexOf(kFolderOccurrenceMarker);
  if (marker < 0) return {level, 1};
  bool isNumber = false;
  const int occurrence = level.mid(marker + kFolderOccurrenceMarker.size()).toInt(&isNumber);
  if (!isNumber || occurrence < 2) return {level, 1};
  return {level.left(marker), occurrence};
}

QString ShownFolderPath(QString path) {
  static const QRegularExpression kOccurrence(QRegularExpression::escape(kFolderOccurrenceMarker) +
                                              QStringLiteral("[0-9]+(?=%1|$)").arg(QRegularExpression::escape(kFolderPathSeparator)));
  if (path.contains(kFolderOccurrenceMarker)) path.remove(kOccurrence);
  return path.replace(kFolderPathSeparator, QLatin1String("\\"));
}

/*
 * Writes and reads the levels of folder paths. ReaderPathLevel and TrashPathLevel build one level,
 * in plain or marked form. SplitLevels walks a path through TakeLevel, which tries the marked form
 * first and falls back to a plain name with an optional count.
 */
#include "model/helpers/folder_paths.h"

#include <QStringList>
#include <algorithm>

namespace {

// A name that is empty or holds either mark must be written marked, or a reader would split it or
// take part of it as a count.
bool GoesAsItself(const QString& name) {
  return !name.isEmpty() && !name.contains(kFolderPathSeparator) && !name.contains(kFolderOccurrenceMarker);
}

QString MarkedLevel(const QString& name, int occurrence) {
  return kFolderOccurrenceMarker + QString::number(occurrence) + u':' + QString::number(name.size()) + u':' + name;
}

// The decimal number at the start of text up to `end`, moving past it; -1 when there is none.
qsizetype TakeNumber(QStringView text, qsizetype& at, QChar end) {
  const qsizetype stop = text.indexOf(end, at);
  // An empty number, or one longer than nine digits, is refused; nine digits always fit an int.
  if (stop <= at || stop - at > 9) return -1;
  bool isNumber = false;
  const qsizetype number = text.sliced(at, stop - at).toInt(&isNumber);
  // The first character must be a digit, so a sign is not taken as part of the number.
  if (!isNumber || number < 0 || !text.at(at).isDigit()) return -1;
  at = stop + 1;
  return number;
}

// The level written in its marked form at `at`, moving past it; false when what stands there is
// not one.
bool TakeMarkedLevel(QStringView text, qsizetype& at, ReaderLevel& level) {
  if (!text.sliced(at).startsWith(kFolderOccurrenceMarker)) return false;
  qsizetype next = at + kFolderOccurrenceMarker.size();
  const qsizetype occurrence = TakeNumber(text, next, u':');
  if (occurrence < 0) return false;
  const qsizetype length = TakeNumber(text, next, u':');
  if (length < 0 || length > text.size() - next) return false;
  // Count 0 marks the trash and is read back as occurrence 1: "<<GWNTH>>0:5:Trash" gives {"Trash",
  // 1, true}.
  level = {text.sliced(next, length).toString(), static_cast<int>(std::max<qsizetype>(occurrence, 1)), occurrence == 0};
  at = next + length;
  return true;
}

bool AtLevelEnd(QStringView text, qsizetype at) {
  return at == text.size() || text.sliced(at).startsWith(kFolderPathSeparator);
}

// The level at `at`, moving to the separator behind it or the end.
ReaderLevel TakeLevel(QStringView text, qsizetype& at) {
  ReaderLevel level;
  qsizetype marked = at;
  // A marked level counts only if it ends at a separator or at the path's end; otherwise the text
  // is read as a plain name.
  if (TakeMarkedLevel(text, marked, level) && AtLevelEnd(text, marked)) {
    at = marked;
    return level;
  }
  qsizetype end = text.indexOf(kFolderPathSeparator, at);
  if (end < 0) end = text.size();
  const QStringView plain = text.sliced(at, end - at);
  at = end;
  const qsizetype marker = plain.indexOf(kFolderOccurrenceMarker);
  if (marker > 0) {
    bool isNumber = false;
    const QStringView count = plain.sliced(marker + kFolderOccurrenceMarker.size());
    const int occurrence = count.toInt(&isNumber);
    // Only a count of 2 or more is taken, since occurrence 1 is written without one:
    // "Inbox<<GWNTH>>3" gives {"Inbox", 3, false}.
    if (isNumber && occurrence >= 2 && count.at(0).isDigit()) return {plain.first(marker).toString(), occurrence, false};
  }
  return {plain.toString(), 1, false};
}

QList<ReaderLevel> SplitLevels(const QString& path, bool eachFollowed) {
  QList<ReaderLevel> levels;
  const QStringView text(path);
  qsizetype at = 0;
  while (at < text.size()) {
    ReaderLevel level = TakeLevel(text, at);
    const bool followed = at < text.size();
    // In a target path a level needs a separator after it. "A<<GWTAG>>B" gives only A here, but A
    // and B as a reader path.
    if (eachFollowed && !followed) break;
    levels.append(std::move(level));
    if (!followed) break;
    at += kFolderPathSeparator.size();
    // A reader path that ends in a separator ends with an empty level.
    if (!eachFollowed && at == text.size()) levels.append(ReaderLevel{});
  }
  return levels;
}

}  // namespace

QString ComparableFolderName(QString name) {
  // Only leading white space is dropped; trailing white space still counts.
  if (name.trimmed().isEmpty()) name = QStringLiteral("Unknown");
  qsizetype lead = 0;
  while (lead < name.size() && name.at(lead).isSpace()) ++lead;
  return name.mid(lead).toUpper();
}

QString ReaderPathLevel(const QString& name, int occurrence) {
  if (!GoesAsItself(name)) return MarkedLevel(name, std::max(occurrence, 1));
  if (occurrence <= 1) return name;
  return name + kFolderOccurrenceMarker + QString::number(occurrence);
}

QString TrashPathLevel(const QString& name) { return MarkedLevel(name, 0); }

QList<ReaderLevel> SplitReaderPath(const QString& path) { return SplitLevels(path, false); }

QList<ReaderLevel> SplitTargetPath(const QString& path) { return SplitLevels(path, true); }

QString ShownFolderPath(const QString& path) {
  QStringList names;
  for (const ReaderLevel& level : SplitReaderPath(path)) names.append(level.name);
  return names.join(u'\\');
}

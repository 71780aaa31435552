// Folder paths as the programs hand them to each other: the reader's paths (the account, then
// one level per folder) and the target paths and class chains (each level followed by the
// separator).
//
// A level is written so that no name can be read as another level, another count or the trash,
// whatever characters it holds: a name that holds neither mark (nor is empty) goes as itself,
// with the marker and its count behind it when it is a later sibling of its name; any other
// name, and the trash, go as the marker, the count (0 for the trash), ':', the name's length in
// UTF-16 units, ':' and the name itself.
#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QString>

inline constexpr QLatin1StringView kFolderPathSeparator{"<<GWTAG>>"};
inline constexpr QLatin1StringView kFolderOccurrenceMarker{"<<GWNTH>>"};

// A folder name as a reader path's levels and the folders' own names are compared: a blank name
// stands for "Unknown", leading white space does not count, letter case does not count.
QString ComparableFolderName(QString name);

// Which of the sibling folders whose names compare equal each next one is, from 1, in the order
// they are met; the one rule the folder tree and the reader number siblings by. Names compare as
// `comparable` makes them, folder names by default.
class SiblingNames {
 public:
  using Comparable = QString (*)(QString);
  explicit SiblingNames(Comparable comparable = ComparableFolderName) : comparable_(comparable) {}
  int Next(const QString& name) { return ++counts_[comparable_(name)]; }

 private:
  Comparable comparable_;
  QHash<QString, int> counts_;
};

// The level of a path that names the folder of that name which is the occurrence-th (from 1)
// of its siblings whose names compare equal.
QString ReaderPathLevel(const QString& name, int occurrence = 1);
// The level of a reader path that names the account's trash, which is no folder of the tree.
QString TrashPathLevel(const QString& name);
// The level of a folder tree item: the trash's, or the folder's of that name and occurrence.
inline QString ReaderPathLevel(const QString& name, int occurrence, bool trash) {
  return trash ? TrashPathLevel(name) : ReaderPathLevel(name, occurrence);
}

struct ReaderLevel {
  QString name;
  int occurrence = 1;
  bool trash = false;
  bool operator==(const ReaderLevel&) const = default;
};
// The levels of a reader path (joined by the separator), the account's first.
QList<ReaderLevel> SplitReaderPath(const QString& path);
// The levels of a target path or class chain (each followed by the separator); a text after the
// last separator is no level.
QList<ReaderLevel> SplitTargetPath(const QString& path);

// A reader folder path as the main window shows it: the levels joined with "\", each by its name.
QString ShownFolderPath(const QString& path);

// Folder paths as the programs hand them to each other: the reader's paths (the account, then
// one folder name per level) and the target paths and class chains (each level followed by the
// separator).
#pragma once

#include <QLatin1StringView>
#include <QString>

inline constexpr QLatin1StringView kFolderPathSeparator{"<<GWTAG>>"};

// A level of a reader path names the second or a later one of sibling folders whose names compare
// equal by its name, this marker and which one it is (2, 3, ...); the first goes by its name alone.
inline constexpr QLatin1StringView kFolderOccurrenceMarker{"<<GWNTH>>"};

// A folder name as a reader path's levels and the folders' own names are compared: a blank name
// stands for "Unknown", leading white space does not count, letter case does not count.
QString ComparableFolderName(QString name);

// The level of a reader path that names the folder of that name which is the occurrence-th (from
// 1) of its siblings whose names compare equal.
QString ReaderPathLevel(const QString& name, int occurrence);

struct ReaderLevel {
  QString name;
  int occurrence = 1;
};
// A reader path's level split into the name and which of the folders of that name it means.
ReaderLevel SplitReaderLevel(const QString& level);

// A reader folder path as the main window shows it: the levels joined with "\", each by its name.
QString ShownFolderPath(QString path);

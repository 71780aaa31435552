// Folder paths as the programs hand them to each other: the reader's paths (the account, then
// one folder name per level) and the target paths and class chains (each level followed by the
// separator).
#pragma once

#include <QLatin1StringView>
#include <QString>

inline constexpr QLatin1StringView kFolderPathSeparator{"<<GWTAG>>"};

// A reader folder path as the main window shows it: the levels joined with "\".
inline QString ShownFolderPath(QString path) { return path.replace(kFolderPathSeparator, QLatin1String("\\")); }

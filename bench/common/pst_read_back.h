// What a benchmark's run left in its PST files, read back with our own reader once the timed runs
// are over: their memory must not count in a run's peak.
#pragma once

#include <QString>
#include <QStringList>

namespace bench {

struct PstContent {
  int folders = 0;   // below the top of each file's personal folders
  int messages = 0;  // in those folders
};

// The .pst files directly in the folder.
QStringList PstFilesIn(const QString& folder);

// Folders and messages of the files added up; a file that cannot be read is named on stderr and
// adds nothing.
PstContent ReadBack(const QStringList& paths);

}  // namespace bench

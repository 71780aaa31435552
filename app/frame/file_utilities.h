// Removing whole folders the programs made.
#pragma once

#include <QString>

// Removes the folder with all its files and sub-folders, never following a link; a relative
// path names a folder below the program folder. Failures are not reported.
void DeleteFolder(const QString& folderPath);

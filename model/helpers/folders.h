// The program's folders and creating folders with cleaned names. Paths use "/" and are handed
// around without a trailing separator.
#pragma once

#include <QString>

// The user's private temporary folder (open to nobody else); empty when it cannot be had.
QString GetTempFolder();

// The folder of the running executable; empty when the system cannot tell.
QString GetProgramFolder();

// parent + "/" + the cleaned name, cut to 240 UTF-16 units; the folder is created (one level)
// when nothing is there. Returned whether or not the folder exists afterwards.
QString CreateSubFolder(QString parent, const QString& name);

// Cleans and creates the last folder of path below its parent, which must exist.
QString CreateFolderForPath(QString path);

// Longest folder or file path the helpers build, in UTF-16 units.
constexpr qsizetype kMaxPathUnits = 240;

// Every trailing "/" removed.
QString WithoutTrailingSeparators(QString path);

// Something (file, folder, link) is at path.
bool PathExists(const QString& path);

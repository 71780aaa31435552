// The program's folders and creating folders with cleaned names. Paths use "/" and are handed
// around without a trailing separator.
#pragma once

#include <QString>
#include <climits>

// The user's private temporary folder (open to nobody else); empty when it cannot be had.
QString GetTempFolder();

// The folder of the running executable; empty when the system cannot tell.
QString GetProgramFolder();

// parent + "/" + the cleaned name, cut to a file name's most (kMaxComponentBytes); the folder is
// created (one level) when nothing is there. Returned whether or not the folder exists afterwards.
QString CreateSubFolder(QString parent, const QString& name);

// Makes the folder at path (one level: its parent must exist) unless a folder is there already.
// Empty when a folder is there afterwards; else why not, naming the path.
QString MakeFolder(const QString& path);

// Cleans and creates the last folder of path below its parent, which must exist.
QString CreateFolderForPath(QString path);

// Longest path the file system takes, in bytes of UTF-8 (its limit holds the closing zero too).
constexpr qsizetype kMaxPathBytes = PATH_MAX - 1;

// The path's length as the file system counts it.
qsizetype PathBytes(const QString& path);

// Every trailing "/" removed.
QString WithoutTrailingSeparators(QString path);

// Something (file, folder, link) is at path.
bool PathExists(const QString& path);

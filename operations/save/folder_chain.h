// Creating a folder hierarchy level by level for the files that the save runs write.
#pragma once

#include <QString>

// Creates every level of path below its first level and returns the created path; "" when the
// path has no "/". A leading "/" makes the first level the file system's root; any other first
// level is kept as it is and not created. Each level is cleaned of characters that file names
// cannot hold; a path that passes the length limit is cut inside the level that passes it, and
// deeper levels are dropped.
QString CreateFolderChain(const QString& path);

// folder is base itself or lies below it (both as texts, separators normalised; no link is
// followed).
bool IsInsideFolder(const QString& folder, const QString& base);

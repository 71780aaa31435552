// Creating every level of a folder path that a save writes into.
#pragma once

#include <QString>

// Creates each level of the absolute path below the root, in order and only when missing, each
// level cleaned as one folder name; returns the created path. "" for a path that is not
// absolute or names no level: nothing is created then.
QString CreateFolderChain(const QString& path);

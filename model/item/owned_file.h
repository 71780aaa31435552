// Removal of the files an item record owns. A removal never touches a folder, and a file that
// cannot be removed simply stays: nothing is reported.
#pragma once

#include <QString>

void RemoveOwnedFile(const QString& path);

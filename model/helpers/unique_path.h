// Building file paths that name no existing file.
#pragma once

#include <QString>

// A path folder/name[.extension] at which nothing exists yet. name and extension are cleaned
// and changed in the caller's variables to what the path uses. An absolute folder (leading
// "/") gets its last level created; any other text names one sub-folder of the program folder.
// The name is cut only as far as one file name (255 bytes) and the whole path (kMaxPathBytes)
// must be, on a character's edge, its counter kept whole.
QString BuildUniqueFilePath(const QString& folder, QString& name, QString& extension);

// The name with the counter, as a file of a name already taken gets it: cut so that both fit one
// component.
QString NumberedName(const QString& name, qint64 counter);

// Something exists at folder/name[.extension] (all three trimmed); FALSE for an empty folder or
// name without looking.
bool FileExists(QString folder, QString name, QString extension);

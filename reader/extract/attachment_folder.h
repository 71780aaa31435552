// The attachment folder, where every file of the item extraction lands, and the names files
// get there.
#pragma once

#include <QString>

namespace reader {

class CQvGWSession;

// The "GWAttachment" folder of the private temporary folder, created when missing; empty when
// there is no private temporary folder to put it in. An extraction ahead gets its own folder.
QString GetAttPath(CQvGWSession& session);

// The text with each of \ / : * ? " < > | replaced by "_"; nothing else changes.
QString ReplaceInvalidFileNameChars(const QString& text);

// A cleaned name as it can stand on disk: names that are empty, "." or ".." (which would name
// the folder itself or its parent) become the fallback, and a name longer than the file
// system takes is cut.
QString OnDiskFileName(const QString& cleanedName, const QString& fallback);

// folder + "/" + a new GUID text + suffix: a file name no other file of the folder has.
QString NewGuidFilePath(const QString& folder, const QString& suffix);

// Removes a file that no record names; nothing happens to folders or missing files.
void RemoveUnreferencedFile(const QString& path);

// The size of the regular file at path; -1 when there is none.
qint64 FileSizeOrMinusOne(const QString& path);

}  // namespace reader

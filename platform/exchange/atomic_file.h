// Replacing a file so that a reader, or a process killed half-way, sees the old content or the
// new one and never a mix: a temporary file in the same folder, flushed to disk, renamed over
// the old one, and the folder flushed so that the rename itself survives a crash.
#pragma once

#include <QByteArray>
#include <QString>

namespace exchange {

// Throws std::runtime_error with the system's reason when any step fails; the old file stays.
void WriteFileAtomically(const QString& path, const QByteArray& content);

}  // namespace exchange

// Replacing a file so that a reader, or a process killed half-way, sees the old content or the
// new one and never a mix: a temporary file in the same folder (mode 0600), flushed to disk,
// renamed over the old one, and the folder flushed so that the rename itself survives a crash.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Throws std::system_error saying which step failed on which file, the system's error as its
// code; the old file stays and no temporary file is left.
void WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace common

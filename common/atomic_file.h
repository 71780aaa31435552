// Replacing a file so that a reader, or a process killed half-way, sees the old content or the
// new one and never a mix: the new content is written to a file without a name in the same
// folder, flushed to disk, named beside the old file, renamed over it, and the folder flushed so
// that the rename itself survives a crash. A writer killed while writing, or a write that fails
// (a full disk), leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace common {

// Writers of one path must take turns (a lock): they share the name "<path>.new", which a writer
// killed between naming and renaming leaves for the next one to take over. On a file system
// without unnamed files the content is written under that name from the start.
// Throws std::system_error saying which step failed on which file, the system's error as its
// code; the old file stays. mode is the new file's before the umask: by default the user's alone.
void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode = 0600);

}  // namespace common

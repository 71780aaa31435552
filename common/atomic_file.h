// Replacing a file so that a reader, or a process killed half-way, sees the old content or the
// new one and never a mix: the new content is written to a file without a name in the same
// folder, then given the path (a new file) or a name beside it and renamed over the old file. A
// writer killed while writing, or a write that fails (a full disk), leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace common {

// How far a write is carried before the call returns.
enum class Durability {
  // Flushed to disk, the folder with it: a power loss after the call returned keeps the new
  // content. For the program's own settings, read back at its next start.
  kFlushed,
  // Whole for every reader once the call returned (a full disk fails the write itself), carried
  // to disk by the system as any program's saved files are: a power loss soon after may lose the
  // new content. For files saved by the hundred, where a flush of each costs most of the time.
  kWhole,
};

// mode is the new file's before the umask: by default the user's alone.
// sharedName empty: the name beside is a new hidden one, made only if no file has it, and nothing
// but what the call made is ever removed. Otherwise, for writers of a file of the program's own
// that take turns under a lock: the name beside they share, which a writer killed between naming
// and renaming leaves for the next one to take over (on a file system without unnamed files the
// content is written under it from the start).
// Throws std::system_error saying which step failed on which file, the system's error as its
// code; the old file stays.
void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode = 0600,
                         Durability durability = Durability::kFlushed, const std::string& sharedName = {});

// Gives fill a function that appends bytes to the new file (throwing std::system_error when the
// write fails), so that a large file needs no copy of its own in memory.
using ContentWriter = std::function<void(std::string_view)>;
using FileFill = std::function<void(const ContentWriter& append)>;

// The same, the content appended piece by piece by fill. What fill throws passes through, and
// leaves no file.
void WriteFileAtomically(const std::string& path, const FileFill& fill, mode_t mode = 0600,
                         Durability durability = Durability::kFlushed, const std::string& sharedName = {});

// A new file at path with what fill appends. Nothing is at path until the whole content is
// written: a writer killed half-way, or a fill that throws, leaves no file there (on a file system
// without unnamed files, at most a hidden one beside). A file or link already at path is never
// replaced or written through: the call then throws with EEXIST. What fill throws passes through.
void CreateFileAtomically(const std::string& path, const FileFill& fill, mode_t mode = 0600,
                          Durability durability = Durability::kFlushed);

}  // namespace common

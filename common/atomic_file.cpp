#include "common/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "common/unique_fd.h"

namespace common {
namespace {

[[noreturn]] void Fail(const std::string& doing, const std::string& path, int error) {
  throw std::system_error(error, std::generic_category(), doing + " " + path);
}

void WriteAll(int fd, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("cannot write", path, written < 0 ? errno : EIO);
    content.remove_prefix(static_cast<size_t>(written));
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  const std::string named = path + ".new";
  const std::string folder = FolderOf(path);
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  const bool unnamed = fd.valid();
  if (!unnamed) fd.Reset(::open(named.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!fd.valid()) Fail("cannot create a file beside", path, errno);
  try {
    WriteAll(fd.get(), content, path);
    if (::fsync(fd.get()) != 0) Fail("cannot flush", path, errno);
    if (unnamed) {
      // What a writer killed before its rename left is taken over.
      ::unlink(named.c_str());
      const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0)
        Fail("cannot name the file beside", path, errno);
    }
    if (!fd.Close()) Fail("cannot close", path, errno);
    if (::rename(named.c_str(), path.c_str()) != 0) Fail("cannot replace", path, errno);
  } catch (...) {
    fd.Reset();
    ::unlink(named.c_str());
    throw;
  }
  UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.valid()) ::fsync(folderFd.get());
}

}  // namespace common

#include "common/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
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

void WriteFileAtomically(const std::string& path, std::string_view content) {
  std::string temporary = path + ".XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) Fail("cannot create a file beside", path, errno);
  try {
    WriteAll(fd.get(), content, path);
    if (::fsync(fd.get()) != 0) Fail("cannot flush", path, errno);
    if (!fd.Close()) Fail("cannot close", path, errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) Fail("cannot replace", path, errno);
  } catch (...) {
    fd.Reset();
    ::unlink(temporary.c_str());
    throw;
  }
  UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
}

}  // namespace common

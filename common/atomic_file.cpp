#include "common/atomic_file.h"

#include <errno.h>
#include <stdio.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <random>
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

// A hidden name in path's folder, with path's own name in it so that one left by a writer killed
// half-way says whose it was: ".<name>.XXXXXX", the name cut to keep it within a name's length.
std::string HiddenNameBeside(const std::string& path) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr size_t kUniqueLength = 6;
  // A forked child starts with its parent's state; the exclusive creation tells their names apart.
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> letter(0, kLetters.size() - 1);
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string hidden = folder + "." + name.substr(0, NAME_MAX - kUniqueLength - 2) + ".";
  for (size_t i = 0; i < kUniqueLength; ++i) hidden += kLetters[letter(random)];
  return hidden;
}

// Gives a hidden name beside path that no file had to what `claim` makes under it: claim returns
// false with errno EEXIST when the name is taken, and the next name is tried.
template <typename Claim>
std::string ClaimHiddenName(const std::string& path, const Claim& claim) {
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    std::string name = HiddenNameBeside(path);
    if (claim(name)) return name;
    if (errno != EEXIST) Fail("cannot create a file beside", path, errno);
  }
  Fail("cannot create a file beside", path, EEXIST);
}

// A name this call gave its file, removed again unless the file reached its place under it.
class NameMade {
 public:
  NameMade() = default;
  ~NameMade() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  NameMade(const NameMade&) = delete;
  NameMade& operator=(const NameMade&) = delete;

  void Set(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }
  void Keep() { name_.clear(); }

 private:
  std::string name_;
};

bool Link(const std::string& self, const std::string& name) {
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The file written through fill reaches path: replacing what is there when replace, else only as
// a new file.
void WriteBeside(const std::string& path, const FileFill& fill, mode_t mode, Durability durability,
                 const std::string& sharedName, bool replace) {
  const std::string folder = FolderOf(path);
  const bool shared = !sharedName.empty();
  NameMade named;
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  const bool unnamed = fd.valid();
  if (!unnamed && shared) {
    named.Set(sharedName);
    fd.Reset(::open(sharedName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
  } else if (!unnamed) {
    named.Set(ClaimHiddenName(path, [&](const std::string& name) {
      fd.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
      return fd.valid();
    }));
  }
  if (!fd.valid()) Fail("cannot create a file beside", path, errno);
  {
    // Small pieces gather into one write; a large one goes through as it is.
    constexpr size_t kGathered = 1 << 20;
    std::string gathered;
    fill([&](std::string_view piece) {
      if (gathered.size() + piece.size() > kGathered) {
        WriteAll(fd.get(), gathered, path);
        gathered.clear();
      }
      if (piece.size() >= kGathered)
        WriteAll(fd.get(), piece, path);
      else
        gathered.append(piece);
    });
    WriteAll(fd.get(), gathered, path);
  }
  if (durability == Durability::kFlushed && ::fsync(fd.get()) != 0) Fail("cannot flush", path, errno);
  bool inPlace = false;
  if (unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (Link(self, path)) {
      // A new file: named at its path at once, with no name beside ever.
      named.Set(path);
      inPlace = true;
    } else if (errno != EEXIST) {
      Fail("cannot name the file", path, errno);
    } else if (!replace) {
      Fail("cannot create", path, EEXIST);
    } else if (shared) {
      // What a writer killed before its rename left is taken over.
      ::unlink(sharedName.c_str());
      if (!Link(self, sharedName)) Fail("cannot name the file beside", path, errno);
      named.Set(sharedName);
    } else {
      named.Set(ClaimHiddenName(path, [&](const std::string& name) { return Link(self, name); }));
    }
  }
  if (!fd.Close()) Fail("cannot close", path, errno);
  if (inPlace) {
    named.Keep();
  } else if (replace) {
    if (::rename(named.name().c_str(), path.c_str()) != 0) Fail("cannot replace", path, errno);
    named.Keep();
  } else {
    if (::renameat2(AT_FDCWD, named.name().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      named.Keep();
    } else if (errno != EINVAL && errno != ENOSYS) {
      Fail("cannot create", path, errno);
    } else if (::link(named.name().c_str(), path.c_str()) != 0) {
      // A file system that cannot rename without replacing can still link without replacing;
      // named then removes the name beside.
      Fail("cannot create", path, errno);
    }
  }
  if (durability == Durability::kFlushed) {
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.valid()) ::fsync(folderFd.get());
  }
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode, Durability durability,
                         const std::string& sharedName) {
  WriteBeside(path, [content](const auto& append) { append(content); }, mode, durability, sharedName, true);
}

void WriteFileAtomically(const std::string& path, const FileFill& fill, mode_t mode, Durability durability,
                         const std::string& sharedName) {
  WriteBeside(path, fill, mode, durability, sharedName, true);
}

void CreateFileAtomically(const std::string& path, const FileFill& fill, mode_t mode, Durability durability) {
  WriteBeside(path, fill, mode, durability, {}, false);
}

}  // namespace common

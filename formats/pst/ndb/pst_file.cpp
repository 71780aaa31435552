#include "formats/pst/ndb/pst_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/unique_fd.h"
#include "formats/pst/ndb/types.h"

namespace pst::ndb {

namespace {
constexpr size_t kGatherLimit = 1 << 20;

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw NdbError(what + " " + path + ": " + std::strerror(errno));
}
}  // namespace

PstFile::PstFile(const std::string& path, Mode mode) : path_(path), writable_(mode != Mode::ReadOnly) {
  int flags = O_CLOEXEC;
  if (mode == Mode::ReadOnly) flags |= O_RDONLY;
  if (mode == Mode::ReadWrite) flags |= O_RDWR;
  if (mode == Mode::Create) flags |= O_RDWR | O_CREAT | O_EXCL;
  fd_.Reset(::open(path.c_str(), flags, 0600));
  if (!fd_.valid()) Fail(mode == Mode::Create ? "Cannot create" : "Cannot open", path);
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) Fail("Cannot read the size of", path);
  size_ = static_cast<uint64_t>(st.st_size);
}

void PstFile::ReadAt(uint64_t offset, uint8_t* data, size_t size) {
  Flush();
  if (offset > size_ || size > size_ - offset) {
    throw NdbError("The file ends before offset " + Hex(offset + size) + " (it is " + Hex(size_) +
                   " bytes long): it is truncated or damaged.");
  }
  while (size > 0) {
    const ssize_t n = ::pread(fd_.get(), data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Cannot read", path_);
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
}

std::vector<uint8_t> PstFile::ReadAt(uint64_t offset, size_t size) {
  std::vector<uint8_t> out(size);
  ReadAt(offset, out.data(), size);
  return out;
}

void PstFile::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
  if (!pending_.empty() && offset != pendingOffset_ + pending_.size()) Flush();
  if (pending_.empty()) pendingOffset_ = offset;
  pending_.insert(pending_.end(), data, data + size);
  if (offset + size > size_) size_ = offset + size;
  if (pending_.size() >= kGatherLimit) Flush();
}

void PstFile::Flush() {
  if (pending_.empty()) return;
  WriteThrough(pendingOffset_, pending_.data(), pending_.size());
  pending_.clear();
}

void PstFile::WriteThrough(uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_.get(), data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Cannot write", path_);
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
}

void PstFile::Resize(uint64_t size) {
  Flush();
  if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) Fail("Cannot grow", path_);
  size_ = size;
}

void PstFile::Sync() {
  Flush();
  if (::fdatasync(fd_.get()) != 0) Fail("Cannot flush", path_);
}

}  // namespace pst::ndb

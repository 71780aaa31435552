#include "formats/pst/ndb/pst_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/unique_fd.h"
#include "formats/pst/ndb/types.h"

namespace pst::ndb {

namespace {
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
  if (offset > size_ || size > size_ - offset) {
    throw NdbError("The file ends before offset " + Hex(offset + size) + " (it is " + Hex(size_) +
                   " bytes long): it is truncated or damaged.");
  }
  // A full disk fails the writes, not the reads: what it refused waits for the next try and is
  // read from there, so that a read never leaves a change half made.
  try {
    Flush();
    Drain();
  } catch (const NdbError&) {
    ReadFromDisk(offset, data, size, true);
    ReadRefused(offset, data, size);
    return;
  }
  ReadFromDisk(offset, data, size, false);
}

void PstFile::ReadFromDisk(uint64_t offset, uint8_t* data, size_t size, bool shortIsGathered) {
  while (size > 0) {
    const ssize_t n = ::pread(fd_.get(), data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && shortIsGathered) {
      // Past the end on disk lies only what is still gathered.
      std::memset(data, 0, size);
      return;
    }
    if (n <= 0) Fail("Cannot read", path_);
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
}

void PstFile::ReadRefused(uint64_t offset, uint8_t* data, size_t size) {
  // Later writes were made later: laid over the earlier ones in their order.
  if (background_) background_->ReadKept(offset, data, size);
  if (gathered_ > 0) BackgroundWrite::Overlay(gather_.get(), extents_, offset, data, size);
}

std::vector<uint8_t> PstFile::ReadAt(uint64_t offset, size_t size) {
  std::vector<uint8_t> out(size);
  ReadAt(offset, out.data(), size);
  return out;
}

void PstFile::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
  if (size > kPlaceLimit) {
    Flush();
    Drain();
    if (const int error = BackgroundWrite::WriteExtents(fd_.get(), data, {{offset, size}})) {
      errno = error;
      Fail("Cannot write", path_);
    }
    size_ = std::max(size_, offset + size);
    return;
  }
  if (size > 0) std::memcpy(Place(offset, size), data, size);
}

uint8_t* PstFile::Place(uint64_t offset, size_t size) {
  if (size > kPlaceLimit) throw NdbError("A write of " + std::to_string(size) + " bytes does not fit the gather buffer.");
  if (gathered_ + size > kPlaceLimit) Flush();
  if (!gather_) gather_ = TakeGatherBuffer();
  if (!extents_.empty() && extents_.back().offset + extents_.back().size == offset) {
    extents_.back().size += size;
  } else {
    extents_.push_back({offset, size});
  }
  uint8_t* at = gather_.get() + gathered_;
  gathered_ += size;
  size_ = std::max(size_, offset + size);
  return at;
}

std::unique_ptr<uint8_t[]> PstFile::TakeGatherBuffer() {
  if (!background_) return std::make_unique_for_overwrite<uint8_t[]>(kPlaceLimit);
  if (auto buffer = background_->TakeBuffer()) return buffer;
  // Every buffer holds writes the disk refused: they go first, or this write fails too.
  Drain();
  return background_->TakeBuffer();
}

void PstFile::Flush() { HandOver(false); }

void PstFile::StartWriteback() {
  if (!background_) {
    Flush();
    // The buffer goes: the background writer lends out buffers of its own.
    gather_.reset();
    background_ = std::make_unique<BackgroundWrite>(fd_.get(), kPlaceLimit);
  }
  HandOver(true);
}

void PstFile::HandOver(bool startDisk) {
  if (!background_) {
    // Kept when the write fails, so that no later sync can pass over the missing bytes.
    if (const int error = BackgroundWrite::WriteExtents(fd_.get(), gather_.get(), extents_)) {
      errno = error;
      Fail("Cannot write", path_);
    }
    extents_.clear();
    gathered_ = 0;
    return;
  }
  if (gathered_ == 0 && !startDisk) return;
  background_->Write(gathered_ > 0 ? std::move(gather_) : nullptr, std::move(extents_), startDisk);
  extents_.clear();
  gathered_ = 0;
}

void PstFile::Drain() {
  if (!background_) return;
  if (const int error = background_->Drain()) {
    errno = error;
    Fail("Cannot write", path_);
  }
}

void PstFile::Resize(uint64_t size) {
  Flush();
  Drain();
  if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) Fail("Cannot grow", path_);
  size_ = size;
}

void PstFile::Sync() {
  Flush();
  Drain();
  if (::fdatasync(fd_.get()) != 0) Fail("Cannot flush", path_);
}

}  // namespace pst::ndb

// The file itself: positioned reads and writes that either do all they were asked or throw.
// Writes are gathered in one buffer, in order, and go out together when it is full; Sync (and
// any read) sends them first. Writes the disk refused (a full disk) are kept, in their order,
// also by the background writer: each later flush, sync or read tries them again first, and
// until they are out, reads see them over what is on disk, so that the file goes on once the
// disk has room. Gathered writes that never reach Sync were never committed, so dropping them
// when the file closes loses nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/unique_fd.h"
#include "formats/pst/ndb/background_write.h"

namespace pst::ndb {

class PstFile {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };
  PstFile(const std::string& path, Mode mode);
  PstFile(const PstFile&) = delete;
  PstFile& operator=(const PstFile&) = delete;

  // Throws NdbError when the range lies past the end of the file.
  void ReadAt(uint64_t offset, uint8_t* data, size_t size);
  std::vector<uint8_t> ReadAt(uint64_t offset, size_t size);
  void WriteAt(uint64_t offset, const uint8_t* data, size_t size);
  // Room for `size` bytes (at most kPlaceLimit) that go to offset, to be filled by the caller
  // before the next call on the file: a write built where it is gathered, not copied there.
  uint8_t* Place(uint64_t offset, size_t size);
  static constexpr size_t kPlaceLimit = 1 << 20;
  void Resize(uint64_t size);
  // Hands gathered writes to the system without waiting for the disk.
  void Flush();
  // Flush, and have the disk start on everything written since the last call and make it
  // durable in the background, so that a later Sync finds little left to wait for. From the
  // first call on, gathered writes are handed to the system on a thread of their own.
  void StartWriteback();
  void Sync();
  uint64_t Size() const { return size_; }
  bool writable() const { return writable_; }
  const std::string& path() const { return path_; }

 private:
  void HandOver(bool startDisk);
  // A buffer to gather writes in; throws when none is free as the disk refuses the writes that
  // hold them.
  std::unique_ptr<uint8_t[]> TakeGatherBuffer();
  // Reads the bytes on disk; with shortIsGathered, a range past the end on disk reads as zeros.
  void ReadFromDisk(uint64_t offset, uint8_t* data, size_t size, bool shortIsGathered);
  // Lays the writes not yet out over the bytes read: those the background writer kept, then
  // those gathered.
  void ReadRefused(uint64_t offset, uint8_t* data, size_t size);
  // Waits for the writes handed to the background; throws if one failed (it is kept, to be
  // tried again by the next call).
  void Drain();

  std::string path_;
  common::UniqueFd fd_;
  bool writable_ = false;
  uint64_t size_ = 0;
  // Writes gathered for one pwrite; not zeroed, as every byte of it is written before use.
  std::unique_ptr<uint8_t[]> gather_;
  size_t gathered_ = 0;
  std::vector<BackgroundWrite::Extent> extents_;
  // Last, so that it finishes its writes before the descriptor closes.
  std::unique_ptr<BackgroundWrite> background_;
};

}  // namespace pst::ndb

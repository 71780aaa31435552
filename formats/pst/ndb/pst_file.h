// The file itself: positioned reads and writes that either do all they were asked or throw.
// Writes that follow each other are gathered and go out together; Sync (and any read) sends
// them first. Gathered writes that never reach Sync were never committed, so dropping them
// when the file closes loses nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/unique_fd.h"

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
  void Resize(uint64_t size);
  // Hands gathered writes to the system without waiting for the disk.
  void Flush();
  void Sync();
  uint64_t Size() const { return size_; }
  bool writable() const { return writable_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  common::UniqueFd fd_;
  bool writable_ = false;
  uint64_t size_ = 0;
  void WriteThrough(uint64_t offset, const uint8_t* data, size_t size);
  std::vector<uint8_t> pending_;
  uint64_t pendingOffset_ = 0;
};

}  // namespace pst::ndb

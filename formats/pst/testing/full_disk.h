// A full disk for tests: while a FileSizeLimit lives, no write of this process reaches past the
// limit (it fails with EFBIG, as one fails with ENOSPC on a full disk), and UsedEnd says where a
// PST file's data ends, so that a limit there leaves no room for more.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "formats/pst/ndb/node_database.h"

namespace pst::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    // The failing write returns its error instead of ending the process.
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved_;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit saved_ {};
  sighandler_t previous_ = SIG_DFL;
};

// The end of the block that lies last in the file: new items go into free space after it.
inline uint64_t UsedEnd(const std::string& pstPath) {
  auto database = pst::ndb::NodeDatabase::Open(pstPath, false);
  uint64_t end = 0;
  database->ForEachBlock([&](const pst::ndb::BlockEntry& block) { end = std::max(end, block.ref.ib + block.size); });
  return end;
}

}  // namespace pst::testing

// A full disk for tests (common/testing/file_size_limit.h), and where it falls in a PST file:
// FreeSpaceStart says where a PST file's free space begins, so that a limit there leaves no room
// for anything new; UsedEnd says where its data ends, which may leave room in free space below it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "common/testing/file_size_limit.h"
#include "formats/pst/ndb/allocation_map.h"
#include "formats/pst/ndb/node_database.h"

namespace pst::testing {

using common::testing::FileSizeLimit;

// The end of the block that lies last in the file. Space freed by earlier commits may lie below it.
inline uint64_t UsedEnd(const std::string& pstPath) {
  auto database = pst::ndb::NodeDatabase::Open(pstPath, false);
  uint64_t end = 0;
  database->ForEachBlock([&](const pst::ndb::BlockEntry& block) { end = std::max(end, block.ref.ib + block.size); });
  return end;
}

// The first byte the file's allocation maps mark free: every new block and page goes at or past it.
inline uint64_t FreeSpaceStart(const std::string& pstPath) {
  constexpr uint64_t kSlot = 64;  // what one bit of an AMap covers
  const auto database = pst::ndb::NodeDatabase::Open(pstPath, false);
  pst::ndb::PstFile file(pstPath, pst::ndb::PstFile::Mode::ReadOnly);
  pst::ndb::AllocationMap maps(database->layout(), UINT64_MAX);
  maps.Load(file, database->header().root.fileEof);
  uint64_t offset = pst::ndb::kFirstAMapOffset;
  while (offset < maps.FileEnd() && maps.IsAllocated(offset, kSlot)) offset += kSlot;
  return offset;
}

// What a check finds beyond the waste a failed write may leave: space marked in use that nothing
// uses, and blocks written for an item whose placement then failed, which nothing holds (one
// reference recorded more than found). Fewer recorded than found, or anything else, is damage.
inline std::vector<std::string> DamageBeyondWaste(const std::vector<std::string>& problems) {
  std::vector<std::string> damage;
  for (const std::string& problem : problems) {
    unsigned long long bid = 0;
    unsigned recorded = 0, found = 0;
    const bool unheld = std::sscanf(problem.c_str(), "Block 0x%llX has %u references recorded and %u found", &bid,
                                    &recorded, &found) == 3 &&
                        recorded == found + 1;
    if (!unheld && problem.find("that nothing uses") == std::string::npos) damage.push_back(problem);
  }
  return damage;
}

}  // namespace pst::testing

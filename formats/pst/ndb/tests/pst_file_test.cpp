// Gathered and background writes: whatever order and place they come in, a read sees the
// last of them; a write that failed on the writer's thread fails the next sync, and is tried
// again by each later one.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/pst/ndb/pst_file.h"
#include "formats/pst/ndb/types.h"
#include "formats/pst/testing/full_disk.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::ndb {
namespace {

std::vector<uint8_t> Filled(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

TEST(PstFileTest, ReadsSeeTheLastOfOverlappingWrites) {
  for (bool inBackground : {false, true}) {
    testing::TempDir dir;
    PstFile file(dir.File("f.bin"), PstFile::Mode::Create);
    if (inBackground) file.StartWriteback();
    // Enough rounds to pass through every buffer several times; each round overwrites part
    // of the last, out of order, and the middle one starts the disk.
    const size_t kChunk = 300 << 10;
    for (uint8_t round = 1; round <= 12; ++round) {
      const uint64_t at = round * (kChunk / 2);
      const auto tail = Filled(kChunk / 2, round);
      const auto head = Filled(kChunk / 2, round);
      file.WriteAt(at + kChunk / 2, tail.data(), tail.size());
      if (round == 6) file.StartWriteback();
      file.WriteAt(at, head.data(), head.size());
    }
    // Round r covers [r, r+2) halves, and round r+1 overwrites its second half.
    for (uint8_t round = 1; round <= 12; ++round) {
      const auto half = file.ReadAt(round * (kChunk / 2), kChunk / 2);
      EXPECT_EQ(half, Filled(kChunk / 2, round)) << int{round} << (inBackground ? " in background" : "");
    }
    file.Sync();
    EXPECT_EQ(std::filesystem::file_size(dir.File("f.bin")), 14 * (kChunk / 2));
  }
}

TEST(PstFileTest, AFailedBackgroundWriteFailsTheSync) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  PstFile file("/dev/full", PstFile::Mode::ReadWrite);
  file.StartWriteback();
  const auto data = Filled(4096, 7);
  file.WriteAt(0, data.data(), data.size());
  file.StartWriteback();
  // The write's own failure, not the sync's, and again on every later try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      file.Sync();
      ADD_FAILURE() << "the sync passed over a failed write";
    } catch (const NdbError& e) {
      EXPECT_NE(std::string(e.what()).find("Cannot write"), std::string::npos) << e.what();
    }
  }
}

// A full disk fails the flush, not the reads: they see the writes it refused, over what is on disk
// and past its end, and once there is room the next sync writes them, whether the writes go out
// on the caller's thread or on one of their own.
TEST(PstFileTest, ReadsSeeWritesTheFullDiskRefused) {
  for (bool inBackground : {false, true}) {
    SCOPED_TRACE(inBackground ? "in background" : "gathered");
    testing::TempDir dir;
    const std::string path = dir.File("f.bin");
    PstFile file(path, PstFile::Mode::Create);
    const auto earlier = Filled(8192, 1);
    file.WriteAt(0, earlier.data(), earlier.size());
    if (inBackground) file.StartWriteback();
    file.Sync();
    const auto over = Filled(1000, 2);
    const auto past = Filled(3000, 3);
    {
      const pst::testing::FileSizeLimit full(8192);
      file.WriteAt(4000, over.data(), over.size());
      file.WriteAt(9000, past.data(), past.size());
      EXPECT_THROW(file.Sync(), NdbError);
      std::vector<uint8_t> expected(12000, 1);
      std::fill(expected.begin() + 4000, expected.begin() + 5000, 2);
      std::fill(expected.begin() + 8192, expected.begin() + 9000, 0);
      std::fill(expected.begin() + 9000, expected.end(), 3);
      EXPECT_EQ(file.ReadAt(0, 12000), expected);
      EXPECT_THROW(file.Sync(), NdbError);
    }
    file.Sync();
    PstFile back(path, PstFile::Mode::ReadOnly);
    EXPECT_EQ(back.ReadAt(4000, 1000), over);
    EXPECT_EQ(back.ReadAt(9000, 3000), past);
  }
}

// Writes the full disk refused on the background thread fill every buffer it has: a further write
// fails at once instead of waiting for room, and every write accepted before it is read back and,
// once there is room, written in its order.
TEST(PstFileTest, WritesRefusedInTheBackgroundHoldAllBuffersAndStillGoOutOnceThereIsRoom) {
  testing::TempDir dir;
  const std::string path = dir.File("f.bin");
  PstFile file(path, PstFile::Mode::Create);
  file.StartWriteback();
  constexpr size_t kChunk = 256 << 10;
  constexpr uint64_t kEarlier = 4096;
  const auto earlier = Filled(kEarlier, 1);
  file.WriteAt(0, earlier.data(), earlier.size());
  file.Sync();
  // Each chunk overlaps half of the one before, so that only writes kept in their order read back
  // right.
  std::vector<uint8_t> expected = earlier;
  {
    const pst::testing::FileSizeLimit full(kEarlier);
    bool refused = false;
    for (uint8_t round = 2; round < 60 && !refused; ++round) {
      const uint64_t at = kEarlier + (round - 2) * (kChunk / 2);
      const auto data = Filled(kChunk, round);
      try {
        file.WriteAt(at, data.data(), data.size());
        file.StartWriteback();
      } catch (const NdbError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot write"), std::string::npos) << e.what();
        refused = true;
        continue;
      }
      expected.resize(at + kChunk);
      std::fill(expected.begin() + static_cast<long>(at), expected.end(), round);
    }
    EXPECT_TRUE(refused) << "every write was accepted";
    EXPECT_EQ(file.ReadAt(0, expected.size()), expected);
    EXPECT_THROW(file.Sync(), NdbError);
  }
  file.Sync();
  PstFile back(path, PstFile::Mode::ReadOnly);
  EXPECT_EQ(back.ReadAt(0, expected.size()), expected);
}

}  // namespace
}  // namespace pst::ndb

// Every byte the engine writes is pinned: a fixed series of changes must give the same file,
// so that work on how blocks and pages reach the disk cannot change what reaches it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/crc32.h"
#include "formats/pst/ndb/node_database.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::ndb {
namespace {

std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  uint32_t x = seed;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

// Streams of one, many and a tree of blocks; subnode trees with an index level; nodes replaced
// and removed so that freed space is reused; enough regions for the PMap and the density list.
void WriteFixedSeries(const std::string& path, FileFormat format) {
  auto db = NodeDatabase::Create(path, format);
  const size_t sizes[] = {0, 1, 63, 500, 8176, 8177, 20000, 70000, 700000};
  uint32_t seed = 1;
  for (int commit = 0; commit < 6; ++commit) {
    for (uint32_t n = 1; n <= 30; ++n) {
      const Nid nid = Nid::Make(NidType::NormalMessage, n);
      if ((n + static_cast<uint32_t>(commit)) % 7 == 0) {
        db->RemoveNode(nid);
        continue;
      }
      const auto data = Bytes(sizes[(n * 5 + static_cast<uint32_t>(commit)) % std::size(sizes)] / (n % 4 + 1), seed++);
      std::vector<SubnodeEntry> subs;
      for (uint32_t s = 0; s < (n % 5 == 0 ? 600u : n % 3); ++s) {
        const auto sub = Bytes(40 + s % 300, seed++);
        subs.push_back({Nid::Make(NidType::Ltp, s + 1), db->WriteBlock(sub.data(), sub.size(), false), Bid{}});
      }
      db->PutNode({nid, db->WriteStream(data.data(), data.size()), db->WriteSubnodes(subs), Nid{}});
    }
    db->Commit();
  }
}

struct Image {
  uint64_t size;
  uint32_t crc;
};

Image ImageOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return {bytes.size(), common::RawCrc32(bytes.data(), bytes.size())};
}

TEST(FileImageTest, FixedChangesGiveTheSameBytes) {
  const struct {
    FileFormat format;
    Image expected;
  } cases[] = {
      {FileFormat::Unicode, {4588544, 0x84753087}},
      {FileFormat::Ansi, {4334592, 0x176080b2}},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File(c.format == FileFormat::Unicode ? "unicode.pst" : "ansi.pst");
    WriteFixedSeries(path, c.format);
    const Image image = ImageOf(path);
    EXPECT_EQ(image.size, c.expected.size) << path;
    EXPECT_EQ(image.crc, c.expected.crc) << path;
  }
}

}  // namespace
}  // namespace pst::ndb

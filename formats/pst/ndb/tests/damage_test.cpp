// Damaged and truncated files fail with an error, never with a crash or an endless walk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "formats/pst/ndb/byte_order.h"
#include "formats/pst/ndb/node_database.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::ndb {
namespace {

// The header is parsed from the same bytes it is kept with, so every case can find the root page
// offsets in `header.root` and start from an untouched copy of `bytes`.
struct Sample {
  Header header;
  std::vector<uint8_t> bytes;
};

// A file with a two-level node tree and multi-block streams.
Sample MakeSample(const std::string& path, FileFormat format) {
  {
    // The inner scope ends before the file is read back, so the database is destroyed first and
    // the bytes are read as it left them.
    auto db = NodeDatabase::Create(path, format);
    const std::vector<uint8_t> data(20000, 0x5A);
    for (uint32_t i = 1; i <= 60; ++i) {
      db->PutNode({Nid::Make(NidType::Internal, i), db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
    }
    db->Commit();
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {ParseHeader(bytes.data(), bytes.size()), bytes};
}

// The file is truncated on open, so a copy shorter than the last one, such as the emptied or
// halved file, leaves no old tail behind.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Opens the file and reads every node; returns the error text, or "" when all went well.
std::string ReadAll(const std::string& path) {
  // Only `NdbError` is turned into text; any other exception leaves `ReadAll` and fails the
  // calling test.
  try {
    auto db = NodeDatabase::Open(path, false);
    // The stream contents are thrown away; the reads are there so that every block of every node
    // passes through the reader's checks.
    db->ForEachNode([&](const NodeEntry& e) { db->ReadStream(e.data); });
    return "";
  } catch (const NdbError& e) {
    return e.what();
  }
}

// Rewrites one B-tree page in place and reseals it, as a damaged but self-consistent page.
void EditPage(const Layout& layout, std::vector<uint8_t>& bytes, uint64_t ib, PageType type,
              const std::function<void(BTreePage<NodeEntry>&)>& edit) {
  PageBytes page;
  std::memcpy(page.data(), bytes.data() + ib, kPageSize);
  auto content = ParseBTreePage<NodeEntry>(layout, type, page);
  // The bid is taken from the page before it is rewritten and handed back to `SealPage` with the
  // same offset, so the page keeps its identity and passes its own checks, and only the edited
  // structure is wrong.
  const Bid bid = PageBid(layout, page);
  edit(content);
  FormatBTreePage(layout, type, content, page);
  SealPage(layout, type, ib, bid, page);
  std::memcpy(bytes.data() + ib, page.data(), kPageSize);
}

class DamageTest : public ::testing::TestWithParam<FileFormat> {
 protected:
  testing::TempDir dir_;
  // `path_` is built from `dir_` in its initializer, so `dir_` must stay declared above it.
  std::string path_ = dir_.File("damaged.pst");
};

TEST_P(DamageTest, EachKindOfDamageIsReported) {
  const Sample sample = MakeSample(path_, GetParam());
  const Layout& layout = Layout::For(GetParam());
  // The undamaged file must read cleanly first, so that any error a case gets comes from its
  // damage.
  ASSERT_EQ(ReadAll(path_), "");
  const uint64_t nbt = sample.header.root.nbt.ib;
  const uint64_t bbt = sample.header.root.bbt.ib;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* expected;
  };
  // Each `expected` text is looked for inside the error message, not compared whole. The cases
  // that edit `children[1]` assume the node tree root is an index page with at least two children.
  const std::vector<Case> cases = {
      {"empty file", [](auto& b) { b.clear(); }, "Not a PST"},
      {"cut inside the header", [](auto& b) { b.resize(300); }, "truncated"},
      {"cut after the header", [](auto& b) { b.resize(b.size() / 2); }, "truncated"},
      {"header byte flipped", [](auto& b) { b[50] ^= 1; }, "CRC"},
      {"node tree page byte flipped", [&](auto& b) { b[nbt + 3] ^= 1; }, "CRC"},
      {"block tree page moved",
       [&](auto& b) { std::memcpy(b.data() + nbt, b.data() + bbt, kPageSize); }, "type"},
      {"child page points above the end",
       [&](auto& b) { EditPage(layout, b, nbt, PageType::NodeBTree, [](auto& p) { p.children[1].ref.ib = 1ull << 30; }); },
       "ends before"},
      {"child page is the root again (a loop)",
       [&](auto& b) {
         // Pointing a child back at the root would make the walk loop forever unless the reader
         // notices the level is wrong, which is the error this case waits for.
         EditPage(layout, b, nbt, PageType::NodeBTree, [&](auto& p) { p.children[1].ref = sample.header.root.nbt; });
       },
       "level"},
      {"keys out of order",
       [&](auto& b) { EditPage(layout, b, nbt, PageType::NodeBTree, [](auto& p) { std::swap(p.children[0], p.children[1]); }); },
       "order"},
  };
  for (const Case& c : cases) {
    // Every case damages its own copy of the sample, so the damage of one case never carries into
    // the next.
    auto bytes = sample.bytes;
    c.damage(bytes);
    Save(path_, bytes);
    const std::string error = ReadAll(path_);
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
}

TEST_P(DamageTest, DamagedDataBlocksAreReportedWhenRead) {
  const Sample sample = MakeSample(path_, GetParam());
  auto db = NodeDatabase::Open(path_, false);
  std::vector<BlockEntry> blocks;
  db->ForEachBlock([&](const BlockEntry& e) { blocks.push_back(e); });
  // The database is closed before `Save` overwrites the file it had open.
  db.reset();
  for (const BlockEntry& block : {blocks.front(), blocks.back()}) {
    auto bytes = sample.bytes;
    // Flipping one bit at offset 1 inside the block leaves the node tree intact, so opening
    // succeeds and the failure only comes when `ReadAll` reads the block.
    bytes[block.ref.ib + 1] ^= 0x10;
    Save(path_, bytes);
    EXPECT_NE(ReadAll(path_).find("CRC"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DamageTest, ::testing::Values(FileFormat::Unicode, FileFormat::Ansi));

}  // namespace
}  // namespace pst::ndb

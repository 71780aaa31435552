// A session on an existing file whose disk fills up: puts, replacements, removals, look-ups and
// commits fail as the full disk makes them fail, and once there is room again one commit writes
// what the session holds. The file then has no damage, and every node has one of the contents
// the session may have left it with: an operation that failed either happened whole or not.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "formats/pst/ndb/node_database.h"
#include "formats/pst/testing/full_disk.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::ndb {
namespace {

constexpr uint32_t kEarlierNodes = 600;  // enough for pages below both B-trees' roots
constexpr uint32_t kNodeRange = 700;     // the session adds nodes past the earlier ones too
constexpr int kOperations = 400;

// A node's content: its index, a version and a size; size 0 stands for no node.
struct Content {
  uint32_t version = 0;
  size_t size = 0;
  auto operator<=>(const Content&) const = default;
};

std::vector<uint8_t> Bytes(uint32_t index, const Content& content) {
  return std::vector<uint8_t>(content.size, static_cast<uint8_t>(index * 31 + content.version));
}

Nid NodeAt(uint32_t index) { return Nid::Make(NidType::Internal, index); }

struct FullDiskCase {
  FileFormat format;
  uint32_t seed;
  uint64_t room;       // bytes past the end of the earlier data the disk takes
  size_t largestNew;   // past one block's data, new contents go in data trees
  // Written and committed by the session before the disk fills: past a megabyte, its writes go
  // out on a thread of their own.
  uint64_t writtenBefore = 0;
};

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, FailedOperationsHappenWholeOrNotAtAll) {
  const FullDiskCase& c = GetParam();
  std::mt19937 random(c.seed);
  testing::TempDir dir;
  const std::string path = dir.File("full.pst");
  // What each node may hold in the file: one content once a commit has taken it, more while
  // an operation that failed may or may not have happened.
  std::map<uint32_t, std::set<Content>> committed;
  {
    auto db = NodeDatabase::Create(path, c.format);
    for (uint32_t i = 1; i <= kNodeRange; ++i) committed[i] = {Content{}};
    for (uint32_t i = 1; i <= kEarlierNodes; ++i) {
      const Content content{0, 50 + random() % 3000};
      const auto bytes = Bytes(i, content);
      db->PutNode({NodeAt(i), db->WriteStream(bytes.data(), bytes.size()), Bid{}, Nid{}});
      committed[i] = {content};
      if (i % 50 == 0) db->Commit();
    }
    db->Commit();
  }
  auto db = NodeDatabase::Open(path, true);
  std::map<uint32_t, std::set<Content>> session = committed;
  uint32_t version = kOperations;
  for (uint64_t written = 0; written < c.writtenBefore; written += 4000) {
    const uint32_t index = 1 + random() % kNodeRange;
    const Content content{++version, 4000};
    const auto bytes = Bytes(index, content);
    db->PutNode({NodeAt(index), db->WriteStream(bytes.data(), bytes.size()), Bid{}, Nid{}});
    session[index] = {content};
  }
  db->Commit();
  committed = session;
  int failures = 0;
  {
    const pst::testing::FileSizeLimit full(pst::testing::UsedEnd(path) + c.room);
    for (int op = 0; op < kOperations; ++op) {
      const uint32_t index = 1 + random() % kNodeRange;
      const uint32_t kind = random() % 10;
      const Content content{static_cast<uint32_t>(op + 1), 50 + random() % c.largestNew};
      try {
        if (kind < 5) {
          session[index].insert(content);
          const auto bytes = Bytes(index, content);
          db->PutNode({NodeAt(index), db->WriteStream(bytes.data(), bytes.size()), Bid{}, Nid{}});
          session[index] = {content};
        } else if (kind < 6) {
          session[index].insert(Content{});
          db->RemoveNode(NodeAt(index));
          session[index] = {Content{}};
        } else if (kind < 8) {
          db->FindNode(NodeAt(index));
        } else {
          db->Commit();
          committed = session;
        }
      } catch (const NdbError&) {
        ++failures;
      }
    }
  }
  EXPECT_GT(failures, 0) << "the disk never filled";
  ASSERT_NO_THROW(db->Commit());
  EXPECT_EQ(pst::testing::DamageBeyondWaste(db->Check()), std::vector<std::string>{});
  db.reset();

  auto back = NodeDatabase::Open(path, false);
  EXPECT_EQ(pst::testing::DamageBeyondWaste(back->Check()), std::vector<std::string>{});
  for (const auto& [index, possible] : session) {
    const auto node = back->FindNode(NodeAt(index));
    const std::vector<uint8_t> bytes = node ? back->ReadStream(node->data) : std::vector<uint8_t>{};
    bool expected = false;
    for (const Content& content : possible) expected = expected || (bool(node) == (content.size != 0) && bytes == Bytes(index, content));
    EXPECT_TRUE(expected) << "node " << index;
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, FullDiskTest,
                         ::testing::Values(FullDiskCase{FileFormat::Unicode, 1, 0, 6000},
                                           FullDiskCase{FileFormat::Ansi, 2, 0, 6000},
                                           FullDiskCase{FileFormat::Unicode, 3, 70000, 30000},
                                           FullDiskCase{FileFormat::Ansi, 4, 140000, 30000},
                                           FullDiskCase{FileFormat::Unicode, 5, 0, 6000, 1500000},
                                           FullDiskCase{FileFormat::Ansi, 6, 140000, 30000, 1500000}));

}  // namespace
}  // namespace pst::ndb

/*
 * Round-trip tests of `NodeDatabase`, run for both file formats: a fixture gives each test its own
 * file path, the test writes streams, subnode trees and nodes, commits, and mostly reopens the
 * file to read it back and run `Check`, which must report nothing. `Pattern` makes content from a
 * seed, so a test can regenerate what it expects instead of keeping copies. The cases cover stream
 * sizes around block and tree limits, node trees that grow and shrink, reuse of freed space within
 * a session and across sessions, shared block references, partial stream rewrites, rollback, size
 * limits, nid allocation and read-only refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "formats/pst/ndb/node_database.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::ndb {
namespace {

// The seed is mixed into the start state, then each byte takes bits 16 to 23 of a linear
// congruential step. So `Pattern(k, s)` is always a prefix of `Pattern(n, s)` for `k < n`, which
// lets tests rebuild content from the size they read back.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

class NodeDatabaseTest : public ::testing::TestWithParam<FileFormat> {
 protected:
  std::unique_ptr<NodeDatabase> Create() { return NodeDatabase::Create(path_, GetParam()); }
  // Reopening defaults to read-only, so a read-back cannot change the file it checks.
  std::unique_ptr<NodeDatabase> Reopen(bool writable = false) { return NodeDatabase::Open(path_, writable); }
  void ExpectClean(NodeDatabase& db) {
    const auto problems = db.Check();
    // The streamed message is only evaluated when the expectation fails, so `front()` is reached
    // only when the list is not empty.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  testing::TempDir dir_;
  std::string path_ = dir_.File("test.pst");
};

TEST_P(NodeDatabaseTest, NewFileIsValidAndOneRegionLong) {
  auto db = Create();
  // The new file is closed before it is reopened, so the read sees it as written.
  db.reset();
  auto back = Reopen();
  EXPECT_EQ(back->header().format, GetParam());
  // A fresh file holds exactly one AMap region: the space before the first AMap plus one region's
  // coverage.
  EXPECT_EQ(back->FileSize(), kFirstAMapOffset + kAMapCoverage);
  ExpectClean(*back);
}

TEST_P(NodeDatabaseTest, StreamsOfEverySizeRoundTrip) {
  const size_t block = Layout::For(GetParam()).maxBlockData;
  const size_t fanout = MaxDataTreeEntries(Layout::For(GetParam()));
  // Each limit is tried just below, at and just above: `block ± 1` crosses from one block to a
  // tree, and `block * fanout + 1` is one byte past what full leaves listed by one tree level
  // hold.
  const std::vector<size_t> sizes = {0, 1, block - 1, block, block + 1, block * fanout, block * fanout + 1,
                                     16u << 20};
  std::vector<Nid> nids;
  {
    auto db = Create();
    for (size_t i = 0; i < sizes.size(); ++i) {
      const auto data = Pattern(sizes[i], static_cast<uint32_t>(i));
      const Nid nid = db->AllocateNid(NidType::Internal);
      db->PutNode({nid, db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
      nids.push_back(nid);
    }
    db->Commit();
  }
  auto db = Reopen();
  for (size_t i = 0; i < sizes.size(); ++i) {
    const auto node = db->FindNode(nids[i]);
    ASSERT_TRUE(node);
    EXPECT_EQ(db->ReadStream(node->data), Pattern(sizes[i], static_cast<uint32_t>(i))) << sizes[i];
  }
  ExpectClean(*db);
}

TEST_P(NodeDatabaseTest, StreamBlocksKeepTheirBoundaries) {
  const std::vector<std::vector<uint8_t>> blocks = {Pattern(100, 1), Pattern(3000, 2), Pattern(7, 3)};
  Bid bid;
  {
    auto db = Create();
    bid = db->WriteStreamBlocks(blocks);
    db->PutNode({Nid{0x21}, bid, Bid{}, Nid{}});
    db->Commit();
  }
  // `ReadStreamBlocks` must give back the same three chunks, not the stream cut again at block
  // size.
  EXPECT_EQ(Reopen()->ReadStreamBlocks(bid), blocks);
}

TEST_P(NodeDatabaseTest, NodeTreeGrowsSeveralLevelsAndShrinks) {
  constexpr uint32_t kCount = 12000;
  std::vector<uint32_t> order(kCount);
  for (uint32_t i = 0; i < kCount; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  {
    auto db = Create();
    // Nodes go in shuffled so the tree splits at many places. The parent is `Nid{i}`, one less
    // than the node's index, which the walk below checks.
    for (uint32_t i : order) db->PutNode({Nid::Make(NidType::NormalMessage, i + 1), Bid{}, Bid{}, Nid{i}});
    db->Commit();
    // Here `i` is even, so the odd indices 1, 3, 5 and so on are removed, leaving 6000 nodes with
    // even indices.
    for (uint32_t i = 0; i < kCount; i += 2) db->RemoveNode(Nid::Make(NidType::NormalMessage, i + 1));
    db->Commit();
  }
  auto db = Reopen();
  uint32_t seen = 0;
  db->ForEachNode([&](const NodeEntry& e) {
    EXPECT_EQ(e.nid.Index() % 2, 0u);
    EXPECT_EQ(e.parent.value, e.nid.Index() - 1);
    ++seen;
  });
  EXPECT_EQ(seen, kCount / 2);
  EXPECT_FALSE(db->FindNode(Nid::Make(NidType::NormalMessage, 1)));
  EXPECT_TRUE(db->FindNode(Nid::Make(NidType::NormalMessage, 2)));
  ExpectClean(*db);
}

TEST_P(NodeDatabaseTest, SubnodeTreesRoundTripThroughAnIndexLevel) {
  std::vector<SubnodeEntry> entries;
  Bid sub;
  {
    auto db = Create();
    for (uint32_t i = 0; i < 1500; ++i) {
      const auto data = Pattern(10, i);
      entries.push_back({Nid::Make(NidType::Ltp, i + 1), db->WriteStream(data.data(), data.size()), Bid{}});
    }
    // 1500 entries are more than one subnode page holds, so the tree gets an index level and its
    // root bid is internal.
    sub = db->WriteSubnodes(entries);
    EXPECT_TRUE(sub.IsInternal());
    // `WriteStream(nullptr, 0)` gives the node an empty data stream, so only its subnode tree
    // carries data.
    db->PutNode({Nid{0x21}, db->WriteStream(nullptr, 0), sub, Nid{}});
    db->Commit();
  }
  auto db = Reopen();
  EXPECT_EQ(db->ReadSubnodes(db->FindNode(Nid{0x21})->sub), entries);
  ExpectClean(*db);
}

// Many commits that add, replace and remove nodes: the maps must keep matching the trees, and
// space that is freed must be reused rather than the file growing without end.
TEST_P(NodeDatabaseTest, AllocationStaysConsistentOverManyCommits) {
  std::mt19937 rng(11);
  std::map<uint32_t, uint32_t> expected;  // node index -> content seed
  uint64_t sizeAfterWarmup = 0;
  {
    auto db = Create();
    for (int commit = 0; commit < 120; ++commit) {
      for (int op = 0; op < 20; ++op) {
        // 200 indices under 2400 operations means nodes are often replaced or removed. A removal
        // may name a node that is already gone, and the loop has no catch for that.
        const uint32_t index = rng() % 200 + 1;
        const Nid nid = Nid::Make(NidType::NormalMessage, index);
        if (rng() % 4 == 0) {
          db->RemoveNode(nid);
          expected.erase(index);
          continue;
        }
        const uint32_t seed = rng();
        const auto data = Pattern(rng() % 20000, seed);
        std::vector<SubnodeEntry> subs;
        if (seed % 3 == 0) subs.push_back({Nid{0x3F}, db->WriteStream(data.data(), data.size() / 2), Bid{}});
        db->PutNode({nid, db->WriteStream(data.data(), data.size()), db->WriteSubnodes(subs), Nid{}});
        expected[index] = seed;
      }
      db->Commit();
      // The size after commit 40 is the baseline: by then freed space exists, so later commits
      // should mostly fill holes, and the final size must stay within twice this.
      if (commit == 40) sizeAfterWarmup = db->FileSize();
      if (commit % 30 == 0) ExpectClean(*db);
    }
    EXPECT_LE(db->FileSize(), sizeAfterWarmup * 2);
  }
  auto db = Reopen();
  ExpectClean(*db);
  size_t count = 0;
  db->ForEachNode([&](const NodeEntry&) { ++count; });
  EXPECT_EQ(count, expected.size());
  for (const auto& [index, seed] : expected) {
    const auto node = db->FindNode(Nid::Make(NidType::NormalMessage, index));
    ASSERT_TRUE(node);
    const auto data = db->ReadStream(node->data);
    // Content sizes come from `rng` and are not recorded, so the expected bytes are rebuilt from
    // the size actually read, using `Pattern`'s prefix property.
    EXPECT_EQ(data, Pattern(data.size(), seed));
  }
}

// Holes left by one session are read back from the AMaps by the next, filled, and written out
// again; a file read afresh must agree with what its maps say.
TEST_P(NodeDatabaseTest, HolesFromAnEarlierSessionAreFilledAndMappedRight) {
  auto put = [](NodeDatabase& db, uint32_t index, uint32_t seed) {
    // A stream's size depends only on its index, so the replacement written for an index in the
    // next session is exactly as large as the one removed.
    const auto data = Pattern(30000 + index * 97, seed);
    db.PutNode({Nid::Make(NidType::NormalMessage, index), db.WriteStream(data.data(), data.size()), Bid{}, Nid{}});
  };
  {
    auto db = Create();
    for (uint32_t index = 1; index <= 40; ++index) put(*db, index, index);
    db->Commit();
    for (uint32_t index = 1; index <= 40; index += 2) db->RemoveNode(Nid::Make(NidType::NormalMessage, index));
    db->Commit();
  }
  uint64_t size = 0;
  {
    auto db = Reopen(true);
    size = db->FileSize();
    // The file must span at least four regions, so the holes lie in more than the first AMap's
    // region.
    ASSERT_GE(size, kFirstAMapOffset + 4 * kAMapCoverage);
    for (uint32_t index = 1; index <= 40; index += 2) put(*db, index, index + 1000);
    db->Commit();
    // Same-size replacements going into the holes read from the AMaps leave the file size
    // unchanged.
    EXPECT_EQ(db->FileSize(), size);
  }
  auto db = Reopen();
  ExpectClean(*db);
  for (uint32_t index = 1; index <= 40; ++index) {
    const auto node = db->FindNode(Nid::Make(NidType::NormalMessage, index));
    ASSERT_TRUE(node) << index;
    const auto data = db->ReadStream(node->data);
    // Odd indices were rewritten with `index + 1000` as seed; even ones keep their first content.
    EXPECT_EQ(data, Pattern(data.size(), index % 2 ? index + 1000 : index)) << index;
  }
}

TEST_P(NodeDatabaseTest, SharedBlocksLiveUntilTheLastReference) {
  auto db = Create();
  const auto data = Pattern(50000, 8);
  const Bid shared = db->WriteStream(data.data(), data.size());
  // `AddRef` gives the stream a second reference before two nodes hold it. Removing one node then
  // drops only one reference, and removing the second frees the blocks, so reading `shared`
  // afterwards throws.
  db->AddRef(shared);
  db->PutNode({Nid{0x21}, shared, Bid{}, Nid{}});
  db->PutNode({Nid{0x41}, shared, Bid{}, Nid{}});
  db->Commit();
  db->RemoveNode(Nid{0x21});
  db->Commit();
  EXPECT_EQ(db->ReadStream(db->FindNode(Nid{0x41})->data), data);
  ExpectClean(*db);
  db->RemoveNode(Nid{0x41});
  db->Commit();
  EXPECT_THROW(db->ReadStream(shared), NdbError);
  ExpectClean(*db);
}

// A stream rewritten in part: the changed and added leaves are new, everything else of the old
// tree passes to the new one, through XBLOCK and XXBLOCK levels, with counts that still add up
// (also when another node holds the old tree and keeps it).
TEST_P(NodeDatabaseTest, StreamsRewrittenInPartKeepTheirOtherBlocks) {
  struct Case {
    const char* name;
    // For example, the full-XBLOCK case writes `0 + fan-out` leaves and appends one, so the stream
    // needs one tree level more.
    size_t leaves;  // a number past the fan-out counts from it
    bool pastFanout;
    std::vector<size_t> replaced;
    size_t appended;
    bool shared;
  };
  const std::vector<Case> cases = {
      {"one block changed", 1, false, {0}, 0, false},
      {"one block grows into a tree", 1, false, {}, 1, false},
      {"a block changed and two added", 5, false, {2}, 2, false},
      {"a full XBLOCK grows a level", 0, true, {}, 1, false},
      {"first XBLOCK changed, second kept", 3, true, {1}, 1, false},
      {"a tree another node holds too", 3, true, {4}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new file, so blocks from earlier cases cannot affect this case's
    // counts.
    std::filesystem::remove(path_);
    auto db = Create();
    const size_t count = c.leaves + (c.pastFanout ? MaxDataTreeEntries(db->layout()) : 0);
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t i = 0; i < count; ++i) blocks.push_back(Pattern(8 + i % 5, static_cast<uint32_t>(i)));
    const Bid old = db->WriteStreamBlocks(blocks);
    if (c.shared) {
      db->AddRef(old);
      db->PutNode({Nid{0x41}, old, Bid{}, Nid{}});
    }
    db->PutNode({Nid{0x21}, old, Bid{}, Nid{}});
    db->Commit();
    std::map<size_t, std::vector<uint8_t>> changes;
    std::vector<std::vector<uint8_t>> expected = blocks;
    // `changes` and `expected` are keyed by leaf index, and the replacement goes into both.
    for (size_t index : c.replaced) expected[index] = changes[index] = Pattern(20, static_cast<uint32_t>(index + 1000));
    for (size_t k = 0; k < c.appended; ++k) {
      changes[expected.size()] = Pattern(30, static_cast<uint32_t>(k + 2000));
      // The `push_back` argument is evaluated before `expected` grows, so it reads the entry just
      // stored at the old end index.
      expected.push_back(changes[expected.size()]);
    }
    KeptBlocks kept;
    // `RewriteStream` gets the old tree's shape and only the changed and added leaves; `kept`
    // collects what it reuses of the old tree and is passed along with the replacement node, and
    // `Check` then checks the counts.
    const Bid rewritten = db->RewriteStream(db->ReadStreamShape(old), changes, kept);
    db->PutNode({Nid{0x21}, rewritten, Bid{}, Nid{}}, kept);
    db->Commit();
    ExpectClean(*db);
    db.reset();
    auto back = Reopen();
    EXPECT_EQ(back->ReadStreamBlocks(back->FindNode(Nid{0x21})->data), expected);
    if (c.shared) {
      // The node that shared the old tree must still read every original block.
      EXPECT_EQ(back->ReadStreamBlocks(back->FindNode(Nid{0x41})->data), blocks);
    }
    ExpectClean(*back);
  }
}

TEST_P(NodeDatabaseTest, RollbackForgetsUncommittedWork) {
  auto db = Create();
  const auto data = Pattern(100, 1);
  db->PutNode({Nid{0x21}, db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
  db->Commit();
  db->PutNode({Nid{0x41}, db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
  db->RemoveNode(Nid{0x21});
  // `Rollback` returns to the last commit: the removed node is back and the added one is gone.
  db->Rollback();
  EXPECT_TRUE(db->FindNode(Nid{0x21}));
  EXPECT_FALSE(db->FindNode(Nid{0x41}));
  ExpectClean(*db);
}

TEST_P(NodeDatabaseTest, RefusesToGrowPastItsLimitAndStaysIntact) {
  NdbOptions options;
  // The limit allows only two regions past a new file's size, so one 100000-byte stream fits but
  // 99 more cannot.
  options.sizeLimit = NodeDatabase::Create(path_, GetParam())->FileSize() + 2 * kAMapCoverage;
  auto db = NodeDatabase::Open(path_, true, options);
  const auto data = Pattern(100000, 2);
  db->PutNode({Nid{0x21}, db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
  db->Commit();
  try {
    for (uint32_t i = 1; i < 100; ++i) {
      db->PutNode({Nid::Make(NidType::Internal, i + 10), db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
    }
    FAIL() << "the file grew past its limit";
  } catch (const NdbError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot grow"), std::string::npos) << e.what();
  }
  // After the failure, rollback and reopening must show the committed first stream intact.
  db->Rollback();
  db.reset();
  auto back = Reopen();
  EXPECT_EQ(back->ReadStream(back->FindNode(Nid{0x21})->data), data);
  ExpectClean(*back);
}

TEST(NodeDatabaseLimitTest, AnsiFilesStopBelowTwoGigabytes) {
  // A limit below 2^31 keeps Ansi offsets within 31 bits, while Unicode files go past 2^40.
  EXPECT_LT(Layout::For(FileFormat::Ansi).maxFileSize, uint64_t{1} << 31);
  EXPECT_GT(Layout::For(FileFormat::Unicode).maxFileSize, uint64_t{1} << 40);
}

TEST_P(NodeDatabaseTest, NewNidsSkipNodesAlreadyThere) {
  auto db = Create();
  const Nid first = db->AllocateNid(NidType::NormalFolder);
  const Nid taken = Nid::Make(NidType::NormalFolder, first.Index() + 1);
  db->PutNode({taken, Bid{}, Bid{}, Nid{}});
  // The index right after the first allocated one is taken, so allocation must skip to `first +
  // 2`.
  EXPECT_EQ(db->AllocateNid(NidType::NormalFolder), Nid::Make(NidType::NormalFolder, first.Index() + 2));
}

TEST_P(NodeDatabaseTest, ReadOnlyFilesRefuseWrites) {
  // The returned database is destroyed at once, closing the file before it is reopened read-only.
  Create();
  auto db = Reopen(false);
  // Even an empty write must be refused on a read-only file.
  EXPECT_THROW(db->WriteBlock(nullptr, 0, false), NdbError);
  EXPECT_THROW(db->Commit(), NdbError);
}

INSTANTIATE_TEST_SUITE_P(Formats, NodeDatabaseTest, ::testing::Values(FileFormat::Unicode, FileFormat::Ansi),
                         [](const auto& info) { return info.param == FileFormat::Unicode ? "Unicode" : "Ansi"; });

}  // namespace
}  // namespace pst::ndb

// B-trees over pages that fail to read or write, as they do on a full disk: a failed read or
// write changes nothing of the tree, so that the next commit writes it whole.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "formats/pst/ndb/btree.h"

namespace pst::ndb {
namespace {

// Pages in memory; reads and writes throw while `failing`.
class MemoryPages final : public PageStore {
 public:
  explicit MemoryPages(const Layout& layout) : layout_(layout) {}

  PageBytes ReadPage(uint64_t ib, PageType) override {
    if (failing) throw NdbError("Cannot read: the disk is full.");
    return pages_.at(ib);
  }
  Bref WritePage(PageType type, PageBytes& page) override {
    if (failing) throw NdbError("Cannot write: the disk is full.");
    const Bref ref{Bid{next_}, next_};
    next_ += kPageSize;
    SealPage(layout_, type, ref.ib, ref.bid, page);
    pages_[ref.ib] = page;
    return ref;
  }
  void FreePage(const Bref& ref) override { ++freed[ref.ib]; }

  bool failing = false;
  std::map<uint64_t, int> freed;  // times each page was let go

 private:
  const Layout& layout_;
  std::map<uint64_t, PageBytes> pages_;
  uint64_t next_ = kPageSize;
};

NodeEntry Entry(uint32_t index) { return {Nid::Make(NidType::NormalMessage, index), Bid{4 * index}, Bid{}, Nid{}}; }

// Enough entries for pages below the root.
constexpr uint32_t kEntries = 400;
// An entry the tree has, in a leaf a new session has not read yet, and one to add beside it.
constexpr uint32_t kInside = 300;
constexpr uint32_t kAdded = 301;

class BTreeFailureTest : public ::testing::TestWithParam<FileFormat> {
 protected:
  BTreeFailureTest() {
    BTree<NodeEntry> tree(layout_, PageType::NodeBTree, pages_);
    tree.ResetEmpty();
    for (uint32_t i = 1; i <= kEntries; ++i) tree.Put(Entry(2 * i));
    root_ = tree.Commit();
    pages_.freed.clear();
  }

  // The tree as a new session sees it: the root read, the pages below it read when needed.
  BTree<NodeEntry> Session() {
    BTree<NodeEntry> tree(layout_, PageType::NodeBTree, pages_);
    tree.Reset(root_);
    return tree;
  }

  // Every entry the tree was made with and the added one, as a new session reads them.
  void ExpectEveryEntryAndTheAddedOne() {
    BTree<NodeEntry> tree = Session();
    std::map<uint64_t, NodeEntry> actual;
    tree.ForEach([&](const NodeEntry& e) { actual[e.Key()] = e; });
    std::vector<uint32_t> expected{kAdded};
    for (uint32_t i = 1; i <= kEntries; ++i) expected.push_back(2 * i);
    size_t lost = 0;
    for (uint32_t index : expected) {
      auto it = actual.find(Entry(index).Key());
      if (it == actual.end() || !(it->second == Entry(index))) ++lost;
    }
    EXPECT_EQ(lost, 0u) << "of " << expected.size() << " entries";
    EXPECT_EQ(actual.size(), expected.size());
  }

  const Layout& layout_ = Layout::For(GetParam());
  MemoryPages pages_{layout_};
  Bref root_;
};

TEST_P(BTreeFailureTest, APageThatFailedToLoadIsReadAgainWhole) {
  BTree<NodeEntry> tree = Session();
  pages_.failing = true;
  EXPECT_THROW(tree.Find(Entry(kInside).Key()), NdbError);
  EXPECT_THROW(tree.Put(Entry(kAdded)), NdbError);
  pages_.failing = false;
  // Not taken for a page without entries.
  EXPECT_TRUE(tree.Find(Entry(kInside).Key()) == Entry(kInside));
  tree.Put(Entry(kAdded));
  root_ = tree.Commit();
  ExpectEveryEntryAndTheAddedOne();
}

TEST_P(BTreeFailureTest, ACommitThatFailedToWriteFreesEachOldPageOnce) {
  BTree<NodeEntry> tree = Session();
  tree.Put(Entry(kAdded));
  pages_.failing = true;
  EXPECT_THROW(tree.Commit(), NdbError);
  pages_.failing = false;
  root_ = tree.Commit();
  // The pages of the path to the new entry, each once, and none the tree still uses.
  EXPECT_EQ(pages_.freed.size(), size_t{tree.Depth()} + 1);
  std::set<uint64_t> used;
  tree.ForEachPage([&](const Bref& ref, uint8_t) { used.insert(ref.ib); });
  for (const auto& [ib, times] : pages_.freed) {
    EXPECT_EQ(times, 1) << Hex(ib);
    EXPECT_FALSE(used.count(ib)) << Hex(ib);
  }
  ExpectEveryEntryAndTheAddedOne();
}

INSTANTIATE_TEST_SUITE_P(Formats, BTreeFailureTest, ::testing::Values(FileFormat::Unicode, FileFormat::Ansi),
                         [](const auto& info) { return info.param == FileFormat::Unicode ? "Unicode" : "Ansi"; });

}  // namespace
}  // namespace pst::ndb

// The node and block B-trees (MS-PST 2.2.2.7.7), held as pages that load on demand and are
// copied on write: a changed page and every page above it go to new places at commit, so
// the pages the committed header points to are never touched.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "formats/pst/ndb/page.h"

namespace pst::ndb {

// Where pages come from and go to.
class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual PageBytes ReadPage(uint64_t ib, PageType type) = 0;
  // Places a sealed page in free space and returns where it went.
  virtual Bref WritePage(PageType type, PageBytes& page) = 0;
  virtual void FreePage(const Bref& ref) = 0;
};

template <typename Entry>
class BTree {
 public:
  // Deep enough for any file the format can address; deeper trees are damage.
  static constexpr uint8_t kMaxLevel = 8;

  BTree(const Layout& layout, PageType type, PageStore& store) : layout_(layout), type_(type), store_(store) {}

  void Reset(const Bref& root) { root_ = LoadNode(root, kMaxLevel + 1, 0, UINT64_MAX); }
  void ResetEmpty() {
    root_ = std::make_unique<Node>();
    root_->dirty = true;
  }

  std::optional<Entry> Find(uint64_t key) {
    Node* node = root_.get();
    while (node->level > 0) {
      const size_t i = ChildIndex(*node, key);
      if (i == SIZE_MAX) return std::nullopt;
      node = &Child(*node, i);
    }
    auto it = LowerBound(node->entries, key);
    if (it == node->entries.end() || it->Key() != key) return std::nullopt;
    return *it;
  }

  // Inserts the entry or replaces the one with its key.
  void Put(const Entry& entry) {
    auto split = PutInto(*root_, entry);
    if (split) {
      auto newRoot = std::make_unique<Node>();
      newRoot->level = static_cast<uint8_t>(root_->level + 1);
      newRoot->dirty = true;
      const uint64_t firstKey = FirstKey(*root_);
      newRoot->children.push_back({firstKey, root_->ref, std::move(root_)});
      newRoot->children.push_back(std::move(*split));
      root_ = std::move(newRoot);
    }
  }

  bool Remove(uint64_t key) {
    bool removed = RemoveFrom(*root_, key);
    // A root left with one child gives way to it once that child is read anyway: a removal reads
    // no page besides those on the way to its key, so it cannot fail after it is made.
    while (root_->level > 0 && root_->children.size() == 1 && root_->children[0].node) {
      auto only = std::move(root_->children[0].node);
      if (root_->ref.ib != 0) store_.FreePage(root_->ref);
      root_ = std::move(only);
      root_->dirty = true;
    }
    if (root_->level > 0 && root_->children.empty()) {
      if (root_->ref.ib != 0) store_.FreePage(root_->ref);
      root_ = std::make_unique<Node>();
      root_->dirty = true;
    }
    return removed;
  }

  // Writes every changed page and returns the root's new place.
  Bref Commit() {
    CommitNode(*root_);
    return root_->ref;
  }

  // Forgets loaded pages below the root; they are read again when needed.
  void Trim() {
    for (auto& child : root_->children) {
      if (child.node && !child.node->dirty) child.node.reset();
    }
  }

  // Visits every entry in key order; checks every page on the way and never visits a page
  // twice, so a damaged tree with a loop fails instead of running on.
  void ForEach(const std::function<void(const Entry&)>& visit) {
    std::set<uint64_t> seen;
    Visit(*root_, visit, seen, nullptr);
  }
  // Visits every page's place, for checks of the allocation maps.
  void ForEachPage(const std::function<void(const Bref&, uint8_t level)>& visit) {
    std::set<uint64_t> seen;
    Visit(*root_, nullptr, seen, visit);
  }
  uint8_t Depth() { return root_->level; }

 private:
  struct Node;
  struct ChildRef {
    uint64_t key = 0;
    Bref ref;
    std::unique_ptr<Node> node;
  };
  struct Node {
    uint8_t level = 0;
    std::vector<Entry> entries;
    std::vector<ChildRef> children;
    Bref ref;
    bool dirty = false;
  };

  static typename std::vector<Entry>::iterator LowerBound(std::vector<Entry>& entries, uint64_t key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Entry& e, uint64_t k) { return e.Key() < k; });
  }
  static uint64_t FirstKey(const Node& node) {
    if (node.level == 0) return node.entries.empty() ? 0 : node.entries.front().Key();
    return node.children.empty() ? 0 : node.children.front().key;
  }
  // The child whose range holds key, or SIZE_MAX when key is below every child.
  static size_t ChildIndex(const Node& node, uint64_t key) {
    auto it = std::upper_bound(node.children.begin(), node.children.end(), key,
                               [](uint64_t k, const ChildRef& c) { return k < c.key; });
    if (it == node.children.begin()) return SIZE_MAX;
    return static_cast<size_t>(it - node.children.begin()) - 1;
  }

  // A page that cannot be read or checked leaves nothing behind: an empty node in its place
  // would stand for a page without entries, and a later commit would write it as one.
  std::unique_ptr<Node> LoadNode(const Bref& ref, uint8_t maxLevel, uint64_t low, uint64_t high) {
    PageBytes page = store_.ReadPage(ref.ib, type_);
    if (PageBid(layout_, page) != ref.bid) {
      throw NdbError("B-tree page at " + Hex(ref.ib) + " is not page " + Hex(ref.bid.value) + ".");
    }
    auto content = ParseBTreePage<Entry>(layout_, type_, page);
    if (content.level >= maxLevel || content.level > kMaxLevel) {
      throw NdbError("B-tree page at " + Hex(ref.ib) + " has level " + std::to_string(content.level) +
                     " where a lower one belongs: the tree is damaged.");
    }
    auto node = std::make_unique<Node>();
    node->ref = ref;
    uint64_t previous = low;
    bool first = true;
    auto checkKey = [&](uint64_t key) {
      if (key < low || key >= high || (!first && key <= previous)) {
        throw NdbError("B-tree page at " + Hex(ref.ib) + " has keys out of order.");
      }
      previous = key;
      first = false;
    };
    for (const Entry& e : content.entries) checkKey(e.Key());
    for (const ChildEntry& c : content.children) checkKey(c.key);
    node->level = content.level;
    node->entries = std::move(content.entries);
    for (const ChildEntry& c : content.children) node->children.push_back({c.key, c.ref, nullptr});
    return node;
  }

  Node& Child(Node& node, size_t i) {
    ChildRef& child = node.children[i];
    if (!child.node) {
      const uint64_t high = i + 1 < node.children.size() ? node.children[i + 1].key : UINT64_MAX;
      auto loaded = LoadNode(child.ref, node.level, child.key, high);
      if (loaded->level != node.level - 1) {
        throw NdbError("B-tree page at " + Hex(child.ref.ib) + " sits at the wrong level.");
      }
      child.node = std::move(loaded);
    }
    return *child.node;
  }

  std::optional<ChildRef> Split(Node& node) {
    const size_t max = node.level == 0 ? MaxLeafEntries(layout_, type_) : MaxChildEntries(layout_);
    const size_t count = node.level == 0 ? node.entries.size() : node.children.size();
    if (count <= max) return std::nullopt;
    auto right = std::make_unique<Node>();
    right->level = node.level;
    right->dirty = true;
    // Keys mostly arrive in rising order, so a full left page wastes nothing.
    const size_t keep = count - 1 == max ? max - max / 4 : count / 2;
    if (node.level == 0) {
      right->entries.assign(node.entries.begin() + static_cast<long>(keep), node.entries.end());
      node.entries.resize(keep);
    } else {
      for (size_t i = keep; i < node.children.size(); ++i) right->children.push_back(std::move(node.children[i]));
      node.children.resize(keep);
    }
    const uint64_t key = FirstKey(*right);
    return ChildRef{key, Bref{}, std::move(right)};
  }

  std::optional<ChildRef> PutInto(Node& node, const Entry& entry) {
    node.dirty = true;
    if (node.level == 0) {
      auto it = LowerBound(node.entries, entry.Key());
      if (it != node.entries.end() && it->Key() == entry.Key()) {
        *it = entry;
        return std::nullopt;
      }
      node.entries.insert(it, entry);
      return Split(node);
    }
    size_t i = ChildIndex(node, entry.Key());
    if (i == SIZE_MAX) {
      i = 0;
      node.children[0].key = entry.Key();
    }
    auto split = PutInto(Child(node, i), entry);
    if (split) node.children.insert(node.children.begin() + static_cast<long>(i) + 1, std::move(*split));
    return Split(node);
  }

  bool RemoveFrom(Node& node, uint64_t key) {
    if (node.level == 0) {
      auto it = LowerBound(node.entries, key);
      if (it == node.entries.end() || it->Key() != key) return false;
      node.entries.erase(it);
      node.dirty = true;
      return true;
    }
    const size_t i = ChildIndex(node, key);
    if (i == SIZE_MAX) return false;
    Node& child = Child(node, i);
    if (!RemoveFrom(child, key)) return false;
    node.dirty = true;
    const bool empty = child.level == 0 ? child.entries.empty() : child.children.empty();
    if (empty) {
      if (child.ref.ib != 0) store_.FreePage(child.ref);
      node.children.erase(node.children.begin() + static_cast<long>(i));
    }
    return true;
  }

  void CommitNode(Node& node) {
    if (!node.dirty) return;
    BTreePage<Entry> content;
    content.level = node.level;
    if (node.level == 0) {
      content.entries = node.entries;
    } else {
      for (ChildRef& child : node.children) {
        if (child.node) {
          CommitNode(*child.node);
          child.ref = child.node->ref;
        }
        content.children.push_back({child.key, child.ref});
      }
    }
    PageBytes page;
    FormatBTreePage(layout_, type_, content, page);
    // The old page is let go only once the new one is out: a write that fails leaves the node
    // to be written again, and its old page would otherwise be freed twice.
    const Bref written = store_.WritePage(type_, page);
    if (node.ref.ib != 0) store_.FreePage(node.ref);
    node.ref = written;
    node.dirty = false;
  }

  void Visit(Node& node, const std::function<void(const Entry&)>& visitEntry, std::set<uint64_t>& seen,
             const std::function<void(const Bref&, uint8_t)>& visitPage) {
    if (node.ref.ib != 0 && !seen.insert(node.ref.ib).second) {
      throw NdbError("B-tree page at " + Hex(node.ref.ib) + " is reached twice: the tree has a loop.");
    }
    if (visitPage) visitPage(node.ref, node.level);
    if (node.level == 0) {
      if (visitEntry) {
        for (const Entry& e : node.entries) visitEntry(e);
      }
      return;
    }
    for (size_t i = 0; i < node.children.size(); ++i) {
      const bool wasLoaded = node.children[i].node != nullptr;
      Visit(Child(node, i), visitEntry, seen, visitPage);
      // Walking a whole large tree must not keep it all in memory.
      if (!wasLoaded && !node.children[i].node->dirty) node.children[i].node.reset();
    }
  }

  const Layout& layout_;
  PageType type_;
  PageStore& store_;
  std::unique_ptr<Node> root_;
};

}  // namespace pst::ndb

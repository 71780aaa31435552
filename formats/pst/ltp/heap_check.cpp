/*
 * Walks every node and its nested subnodes, opens each one that holds a heap, and reports heaps
 * whose user root or table row index is not in the expected allocation, along with nodes that
 * cannot be read. Problems are collected as text lines. A failure in one node is recorded and the
 * walk moves on. CheckFile puts the node database's own check results first.
 */
#include "formats/pst/ltp/heap_check.h"

#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

namespace {
constexpr Hid kFirstHid = 0x20;
constexpr Hid kSecondHid = 0x40;
constexpr size_t kRowIndexOffset = 10;  // hidRowIndex in TCINFO
// Subnodes nest (a message in an attachment in a message ...); deeper than this is damage.
constexpr int kMaxNesting = 64;

// Nodes of these types hold streams, never heaps: the first bytes of a stream may look like a
// heap's header by chance.
bool HoldsStream(ndb::Nid nid) {
  return nid.Type() == ndb::NidType::Ltp || nid.Type() == ndb::NidType::SearchUpdateQueue;
}

struct HeapWalk {
  ndb::NodeDatabase& db;
  std::vector<std::string> problems;

  // An error while reading this node's heap or listing its subnodes is recorded under its name and
  // ends its walk. A failing subnode records its own error, and its siblings still get checked.
  void Node(const std::string& name, ndb::Nid nid, ndb::Bid data, ndb::Bid sub, int depth) {
    try {
      if (!HoldsStream(nid) && !data.IsNull()) Heap(name, db.ReadStreamBlocks(data));
      if (sub.IsNull()) return;
      // Depth counts subnode levels, starting at 0 for the top-level node.
      if (depth >= kMaxNesting) {
        problems.push_back(name + ": its subnodes nest too deep.");
        return;
      }
      for (const ndb::SubnodeEntry& e : db.ReadSubnodes(sub)) {
        Node(name + " subnode " + ndb::Hex(e.nid.value), e.nid, e.data, e.sub, depth + 1);
      }
    } catch (const std::runtime_error& e) {  // NdbError or LtpError
      problems.push_back(name + ": " + e.what());
    }
  }

  void Heap(const std::string& name, std::vector<std::vector<uint8_t>> blocks) {
    constexpr size_t kSignatureAt = 2;
    constexpr uint8_t kHeapSignature = 0xEC;
    // Data without the heap signature at byte 2 is skipped as a non-heap. Data that passes this
    // test but is malformed throws from HeapReader, and Node catches it.
    if (blocks.empty() || blocks[0].size() <= kSignatureAt || blocks[0][kSignatureAt] != kHeapSignature) return;
    const std::string problem = HeapLayoutProblem(HeapReader(std::move(blocks)));
    if (!problem.empty()) problems.push_back(name + ": " + problem);
  }
};
}  // namespace

std::string HeapLayoutProblem(const HeapReader& heap) {
  // Property contexts and B-tree heaps need the user root at 0x20. A table context needs its
  // TCINFO at 0x40 and that TCINFO's row index at 0x20.
  if (heap.client() != ClientSignature::TableContext) {
    if (heap.userRoot() == kFirstHid) return {};
    return "its heap's user root is HID " + ndb::Hex(heap.userRoot()) + ", not the first allocation " +
           ndb::Hex(kFirstHid) + ".";
  }
  if (heap.userRoot() != kSecondHid) {
    return "its table's TCINFO is HID " + ndb::Hex(heap.userRoot()) + ", not the second allocation " +
           ndb::Hex(kSecondHid) + ".";
  }
  const auto info = heap.Get(kSecondHid);
  if (info.size() < kRowIndexOffset + 4) return "its table's TCINFO is too short.";
  const Hid rowIndex = common::ReadLe<uint32_t>(info.data() + kRowIndexOffset);
  if (rowIndex == kFirstHid) return {};
  return "its table's row index is HID " + ndb::Hex(rowIndex) + ", not the first allocation " + ndb::Hex(kFirstHid) +
         ".";
}

std::vector<std::string> CheckHeapLayouts(ndb::NodeDatabase& db) {
  std::vector<ndb::NodeEntry> nodes;
  HeapWalk walk{db, {}};
  try {
    // If enumeration fails partway, the error is recorded and the nodes collected before it are
    // still checked.
    db.ForEachNode([&](const ndb::NodeEntry& e) { nodes.push_back(e); });
  } catch (const ndb::NdbError& e) {
    walk.problems.push_back(e.what());
  }
  for (const ndb::NodeEntry& e : nodes) walk.Node("Node " + ndb::Hex(e.nid.value), e.nid, e.data, e.sub, 0);
  return std::move(walk.problems);
}

std::vector<std::string> CheckFile(ndb::NodeDatabase& db) {
  std::vector<std::string> problems = db.Check();
  for (std::string& problem : CheckHeapLayouts(db)) problems.push_back(std::move(problem));
  return problems;
}

}  // namespace pst::ltp

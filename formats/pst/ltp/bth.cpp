/*
 * Reads and writes B-trees stored in a heap. An 8-byte header gives the record key and data sizes,
 * the index depth and the root HID, and the leaves hold records packed back to back. Reading walks
 * down from the root and appends leaf records in the order the index lists them. Writing reserves
 * the leaves, builds index levels bottom-up from each node's first key, fills the header and only
 * then the leaves, so record data that `dataOf` allocates lands after every node in the heap.
 */
#include "formats/pst/ltp/bth.h"

#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

namespace {
constexpr uint8_t kBthType = 0xB5;
constexpr uint8_t kMaxLevels = 8;

// Index entries could point at one node many times; more visits than this is damage.
constexpr size_t kMaxVisits = 1 << 20;

// Level 0 is a leaf of key+data records; higher levels hold key+HID entries whose HIDs are read
// one level lower. With keySize 4 and dataSize 8, a leaf record is 12 bytes and an index entry 8.
// The `visits` count is shared across the whole descent.
void ReadLevel(const HeapReader& heap, Hid hid, uint8_t level, const BthContent& shape, std::vector<BthRecord>& out,
               size_t& visits) {
  if (++visits > kMaxVisits) throw LtpError("A heap B-tree refers to its nodes in a loop.");
  const auto bytes = heap.Get(hid);
  const size_t entry = level == 0 ? size_t{shape.keySize} + shape.dataSize : size_t{shape.keySize} + 4;
  if (bytes.size() % entry != 0) throw LtpError("A heap B-tree node has a partial record.");
  for (size_t offset = 0; offset < bytes.size(); offset += entry) {
    const uint8_t* p = bytes.data() + offset;
    if (level == 0) {
      out.push_back({{p, p + shape.keySize}, {p + shape.keySize, p + entry}});
    } else {
      ReadLevel(heap, common::ReadLe<uint32_t>(p + shape.keySize), static_cast<uint8_t>(level - 1), shape, out, visits);
    }
  }
}
}  // namespace

BthContent ReadBth(const HeapReader& heap, Hid header) {
  const auto h = heap.Get(header);
  // Header bytes are type 0xB5, key size, data size and index levels, then the root HID at offset
  // 4.
  if (h.size() < 8 || h[0] != kBthType) throw LtpError("A heap B-tree header is missing.");
  BthContent out;
  out.keySize = h[1];
  out.dataSize = h[2];
  const uint8_t levels = h[3];
  const Hid root = common::ReadLe<uint32_t>(h.data() + 4);
  // Bounding the levels also bounds the recursion depth, since each call goes down one level.
  if (out.keySize == 0 || out.keySize > 16 || out.dataSize > 32 || levels > kMaxLevels) {
    throw LtpError("A heap B-tree has an impossible shape.");
  }
  size_t visits = 0;
  // A root of 0 means the tree has no records.
  if (root != 0) ReadLevel(heap, root, levels, out, out.records, visits);
  return out;
}

Hid WriteBth(HeapWriter& heap, const BthContent& content, const BthRecordData& dataOf) {
  // The header is reserved before any node so that it takes the earliest allocation.
  const Hid header = heap.Reserve(kBthHeaderSize);
  WriteBth(heap, header, content, dataOf);
  return header;
}

void WriteBth(HeapWriter& heap, Hid header, const BthContent& content, const BthRecordData& dataOf) {
  struct Node {
    std::vector<uint8_t> firstKey;
    Hid hid;
  };
  struct Leaf {
    Hid hid;
    size_t first, end;  // records
  };
  const size_t recordSize = size_t{content.keySize} + content.dataSize;
  // Records per leaf, so that a leaf fits one heap allocation: with key 4 and data 8, 3580 / 12
  // gives 298.
  const size_t perLeaf = kMaxHeapAllocation / recordSize;
  std::vector<Leaf> leaves;
  std::vector<Node> level;
  for (size_t i = 0; i < content.records.size(); i += perLeaf) {
    const size_t end = std::min(content.records.size(), i + perLeaf);
    leaves.push_back({heap.Reserve((end - i) * recordSize), i, end});
    // Each leaf is represented upward by its first record's key.
    level.push_back({content.records[i].key, leaves.back().hid});
  }
  uint8_t levels = 0;
  // With key 4, 3580 / 8 allows 447 children per index node.
  const size_t perIndex = kMaxHeapAllocation / (content.keySize + 4u);
  // The loop ends with one node, the root. `levels` counts the index levels added, so a single
  // leaf gives 0, and no records leave `level` empty and the root 0.
  while (level.size() > 1) {
    std::vector<Node> upper;
    for (size_t i = 0; i < level.size(); i += perIndex) {
      std::vector<uint8_t> bytes;
      for (size_t j = i; j < std::min(level.size(), i + perIndex); ++j) {
        bytes.insert(bytes.end(), level[j].firstKey.begin(), level[j].firstKey.end());
        uint8_t hid[4];
        common::WriteLe<uint32_t>(hid, level[j].hid);
        bytes.insert(bytes.end(), hid, hid + 4);
      }
      upper.push_back({level[i].firstKey, heap.Allocate(bytes)});
    }
    level = std::move(upper);
    ++levels;
  }
  std::vector<uint8_t> head = {kBthType, content.keySize, content.dataSize, levels, 0, 0, 0, 0};
  common::WriteLe<uint32_t>(head.data() + 4, level.empty() ? 0 : level.front().hid);
  heap.Fill(header, head);
  for (const Leaf& leaf : leaves) {
    std::vector<uint8_t> bytes;
    for (size_t j = leaf.first; j < leaf.end; ++j) {
      // dataOf is called once per record, in record order. Its result must be dataSize bytes, or
      // the leaf's Fill throws because each leaf was reserved at recordSize per record.
      const std::vector<uint8_t> data = dataOf ? dataOf(j) : content.records[j].data;
      bytes.insert(bytes.end(), content.records[j].key.begin(), content.records[j].key.end());
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
    heap.Fill(leaf.hid, bytes);
  }
}

}  // namespace pst::ltp

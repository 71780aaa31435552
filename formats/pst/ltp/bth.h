// B-tree-on-heap (MS-PST 2.3.2): sorted fixed-size records in heap allocations, with index
// levels above them when they do not fit one allocation.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/pst/ltp/heap.h"

namespace pst::ltp {

struct BthRecord {
  std::vector<uint8_t> key;
  std::vector<uint8_t> data;
};

struct BthContent {
  uint8_t keySize = 0;
  uint8_t dataSize = 0;
  std::vector<BthRecord> records;  // in key order
};

constexpr size_t kBthHeaderSize = 8;

// A record's data, asked for once the B-tree's nodes are placed, so that heap values it
// allocates follow the nodes as they do in Outlook's heaps.
using BthRecordData = std::function<std::vector<uint8_t>(size_t record)>;

BthContent ReadBth(const HeapReader& heap, Hid header);
// Records must be sorted by key (compared as little-endian numbers). The header is allocated
// first, then the nodes; their data comes from `dataOf` when given, else from the records.
// Returns the header's HID.
Hid WriteBth(HeapWriter& heap, const BthContent& content, const BthRecordData& dataOf = {});
// The same under a header reserved earlier (kBthHeaderSize bytes), for heaps that place
// something between the header and the nodes.
void WriteBth(HeapWriter& heap, Hid header, const BthContent& content, const BthRecordData& dataOf = {});

}  // namespace pst::ltp

// B-tree-on-heap (MS-PST 2.3.2): sorted fixed-size records in heap allocations, with index
// levels above them when they do not fit one allocation.
#pragma once

#include <cstdint>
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

BthContent ReadBth(const HeapReader& heap, Hid header);
// Records must be sorted by key (compared as little-endian numbers); returns the header's HID.
Hid WriteBth(HeapWriter& heap, const BthContent& content);

}  // namespace pst::ltp

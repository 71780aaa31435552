// Blocks (MS-PST 2.2.2.8): the trailer that seals each one, and the internal blocks that
// build data trees (XBLOCK, XXBLOCK) and subnode trees (SLBLOCK, SIBLOCK).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/pst/ndb/crypt.h"
#include "formats/pst/ndb/types.h"

namespace pst::ndb {

// Builds the on-disk image of a block in place: data (encoded with `crypt`, for external
// blocks), zero padding to 64 bytes, trailer. `image` has room for layout.BlockSizeOnDisk(size)
// bytes and does not overlap data.
void SealBlockInto(const Layout& layout, Bid bid, uint64_t ib, const uint8_t* data, size_t size, CryptMethod crypt,
                   uint8_t* image);
// Throws NdbError when a block cannot hold `size` bytes of data.
void CheckBlockDataSize(const Layout& layout, size_t size);
// Checks an on-disk block image against what the block B-tree says of it and returns the size
// of its data; throws NdbError naming the fault.
size_t CheckBlock(const Layout& layout, Bid bid, uint64_t ib, uint16_t size, const uint8_t* image,
                  size_t imageSize);

constexpr uint8_t kDataTreeBlockType = 0x01;
constexpr uint8_t kSubnodeBlockType = 0x02;

// XBLOCK (level 1) or XXBLOCK (level 2).
struct DataTreeBlock {
  uint8_t level = 1;
  uint32_t totalSize = 0;  // lcbTotal: bytes of data below
  std::vector<Bid> children;
};

// One SLENTRY.
struct SubnodeEntry {
  Nid nid;
  Bid data;
  Bid sub;
  friend bool operator==(const SubnodeEntry&, const SubnodeEntry&) = default;
};

// SLBLOCK (level 0) or SIBLOCK (level 1, whose children are SLBLOCKs keyed by their first NID).
struct SubnodeTreeBlock {
  uint8_t level = 0;
  std::vector<SubnodeEntry> entries;  // level 0
  std::vector<std::pair<Nid, Bid>> children;  // level 1
};

size_t MaxDataTreeEntries(const Layout& layout);
size_t MaxSubnodeLeafEntries(const Layout& layout);
size_t MaxSubnodeChildEntries(const Layout& layout);

DataTreeBlock ParseDataTreeBlock(const Layout& layout, const std::vector<uint8_t>& data);
std::vector<uint8_t> FormatDataTreeBlock(const Layout& layout, const DataTreeBlock& block);
SubnodeTreeBlock ParseSubnodeTreeBlock(const Layout& layout, const std::vector<uint8_t>& data);
std::vector<uint8_t> FormatSubnodeTreeBlock(const Layout& layout, const SubnodeTreeBlock& block);

}  // namespace pst::ndb

/*
 * Seals blocks with their trailer, checks that trailer on read, and converts the internal blocks
 * of data trees and subnode trees between bytes and structs. Sizes come from the Layout, so one
 * body of code serves both formats: entry widths and how many entries fit in a block follow from
 * layout.bidSize, layout.maxBlockData and whether the file is Unicode. Parsers check type, level
 * and that the listed count fits in the bytes given, and throw NdbError otherwise. Formatters
 * write whatever the struct holds.
 */
#include "formats/pst/ndb/block.h"

#include <cstring>

#include "common/crc32.h"
#include "formats/pst/ndb/byte_order.h"
#include "formats/pst/ndb/trailer.h"

namespace pst::ndb {

namespace {
// Type, level and a 16-bit count, then four zero bytes in Unicode files; FormatSubnodeTreeBlock
// writes those as its U32(0).
size_t SubnodeHeaderSize(const Layout& l) { return l.IsUnicode() ? 8 : 4; }
// An SLENTRY is three BID-wide slots (NID, data BID, subnode BID); a child entry of a level-1
// block is two (NID, BID).
size_t SubnodeLeafSize(const Layout& l) { return 3 * l.bidSize; }
size_t SubnodeChildSize(const Layout& l) { return 2 * l.bidSize; }
// Type byte, level byte, 16-bit child count and 32-bit total size.
constexpr size_t kDataTreeHeaderSize = 8;
}  // namespace

void CheckBlockDataSize(const Layout& layout, size_t size) {
  if (size > layout.maxBlockData) throw NdbError("Block data of " + std::to_string(size) + " bytes is too large.");
}

void SealBlockInto(const Layout& layout, Bid bid, uint64_t ib, const uint8_t* data, size_t size, CryptMethod crypt,
                   uint8_t* image) {
  // Each byte of a block passes through here once, copied and encoded together; only the
  // padding and trailer are zeroed.
  const size_t imageSize = layout.BlockSizeOnDisk(size);
  // The CRC below is taken over these encoded bytes, so CheckBlock can verify a block before it is
  // decoded.
  EncodeBlockDataInto(crypt, bid.value, data, size, image);
  // Padding and trailer are zeroed so that bytes left from an earlier use of the image buffer
  // never reach the file.
  std::memset(image + size, 0, imageSize - size);
  uint8_t* t = image + imageSize - layout.blockTrailerSize;
  // The trailer holds the data size, then the signature made from file offset and BID, then CRC
  // and BID from t + 4.
  common::WriteLe<uint16_t>(t, static_cast<uint16_t>(size));
  common::WriteLe<uint16_t>(t + 2, ComputeSignature(ib, bid.value));
  WriteTrailerCrcAndBid(layout, t + 4, common::RawCrc32(image, size), bid);
}

size_t CheckBlock(const Layout& layout, Bid bid, uint64_t ib, uint16_t size, const uint8_t* image, size_t imageSize) {
  // The second test ties the size to the image: bytes read for one size cannot be checked against
  // another.
  if (size > layout.maxBlockData || layout.BlockSizeOnDisk(size) != imageSize) {
    throw NdbError("Block " + Hex(bid.value) + " has an impossible size " + std::to_string(size) + ".");
  }
  const uint8_t* t = image + imageSize - layout.blockTrailerSize;
  const uint64_t storedBid = TrailerBid(layout, t + 4).value;
  const uint32_t storedCrc = TrailerCrc(layout, t + 4);
  // A size or BID that differs means the B-tree entry points at bytes sealed for another block, so
  // it fails before the signature and CRC are looked at.
  if (common::ReadLe<uint16_t>(t) != size || Bid{storedBid} != bid) {
    throw NdbError("Block " + Hex(bid.value) + " at " + Hex(ib) + " has a trailer of another block.");
  }
  if (common::ReadLe<uint16_t>(t + 2) != ComputeSignature(ib, storedBid)) {
    throw NdbError("Block " + Hex(bid.value) + " at " + Hex(ib) + " has a wrong signature.");
  }
  // The CRC covers only the size bytes of data, not the padding or trailer.
  if (common::RawCrc32(image, size) != storedCrc) {
    throw NdbError("Block " + Hex(bid.value) + " at " + Hex(ib) + " fails its CRC check.");
  }
  return size;
}

// Only whole entries count: with, say, 8176 data bytes and 8-byte BIDs, (8176 - 8) / 8 gives 1021
// children.
size_t MaxDataTreeEntries(const Layout& l) { return (l.maxBlockData - kDataTreeHeaderSize) / l.bidSize; }
size_t MaxSubnodeLeafEntries(const Layout& l) { return (l.maxBlockData - SubnodeHeaderSize(l)) / SubnodeLeafSize(l); }
size_t MaxSubnodeChildEntries(const Layout& l) { return (l.maxBlockData - SubnodeHeaderSize(l)) / SubnodeChildSize(l); }

DataTreeBlock ParseDataTreeBlock(const Layout& layout, const std::vector<uint8_t>& data) {
  // Only levels 1 and 2 are taken. data[0] and data[1] are read only after the size test passes.
  if (data.size() < kDataTreeHeaderSize || data[0] != kDataTreeBlockType || data[1] < 1 || data[1] > 2) {
    throw NdbError("An internal block of a data tree has a wrong type or level.");
  }
  DataTreeBlock out;
  out.level = data[1];
  const size_t count = common::ReadLe<uint16_t>(data.data() + 2);
  out.totalSize = common::ReadLe<uint32_t>(data.data() + 4);
  // count is at most 65535, so count * bidSize cannot overflow. Bytes past the listed entries are
  // ignored.
  if (kDataTreeHeaderSize + count * layout.bidSize > data.size()) {
    throw NdbError("A data tree block lists more entries than it holds.");
  }
  for (size_t i = 0; i < count; ++i) {
    out.children.push_back(Bid{GetWide(data.data() + kDataTreeHeaderSize + i * layout.bidSize, layout.bidSize)});
  }
  return out;
}

std::vector<uint8_t> FormatDataTreeBlock(const Layout& layout, const DataTreeBlock& block) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U8(kDataTreeBlockType);
  w.U8(block.level);
  w.U16(static_cast<uint16_t>(block.children.size()));
  w.U32(block.totalSize);
  for (Bid bid : block.children) w.Wide(bid.value, layout.bidSize);
  return out;
}

SubnodeTreeBlock ParseSubnodeTreeBlock(const Layout& layout, const std::vector<uint8_t>& data) {
  const size_t header = SubnodeHeaderSize(layout);
  // The level byte is unsigned, so only 0 and 1 pass.
  if (data.size() < header || data[0] != kSubnodeBlockType || data[1] > 1) {
    throw NdbError("A subnode tree block has a wrong type or level.");
  }
  SubnodeTreeBlock out;
  out.level = data[1];
  const size_t count = common::ReadLe<uint16_t>(data.data() + 2);
  const size_t w = layout.bidSize;
  // The level picks the entry width: three slots for an SLENTRY, two for a child entry.
  const size_t entrySize = out.level == 0 ? SubnodeLeafSize(layout) : SubnodeChildSize(layout);
  if (header + count * entrySize > data.size()) throw NdbError("A subnode tree block lists more entries than it holds.");
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data.data() + header + i * entrySize;
    if (out.level == 0) {
      // The NID sits in a BID-wide slot, but only its low 32 bits are read; the formatter writes
      // it at full slot width.
      out.entries.push_back({Nid{common::ReadLe<uint32_t>(p)}, Bid{GetWide(p + w, w)}, Bid{GetWide(p + 2 * w, w)}});
    } else {
      out.children.emplace_back(Nid{common::ReadLe<uint32_t>(p)}, Bid{GetWide(p + w, w)});
    }
  }
  return out;
}

std::vector<uint8_t> FormatSubnodeTreeBlock(const Layout& layout, const SubnodeTreeBlock& block) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  const size_t width = layout.bidSize;
  w.U8(kSubnodeBlockType);
  w.U8(block.level);
  // The count written is that of the list this level uses; the other list is ignored.
  w.U16(static_cast<uint16_t>(block.level == 0 ? block.entries.size() : block.children.size()));
  if (layout.IsUnicode()) w.U32(0);
  if (block.level == 0) {
    for (const SubnodeEntry& e : block.entries) {
      w.Wide(e.nid.value, width);
      w.Wide(e.data.value, width);
      w.Wide(e.sub.value, width);
    }
  } else {
    for (const auto& [nid, bid] : block.children) {
      w.Wide(nid.value, width);
      w.Wide(bid.value, width);
    }
  }
  return out;
}

}  // namespace pst::ndb

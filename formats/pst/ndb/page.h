// 512-byte pages (MS-PST 2.2.2.7): the page trailer, B-tree pages of the node and block
// B-trees, and the allocation map pages (AMap, PMap, FMap, FPMap) and density list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/pst/ndb/types.h"

namespace pst::ndb {

enum class PageType : uint8_t {
  BlockBTree = 0x80,
  NodeBTree = 0x81,
  FMap = 0x82,
  PMap = 0x83,
  AMap = 0x84,
  FPMap = 0x85,
  DList = 0x86,
};

using PageBytes = std::array<uint8_t, kPageSize>;

// Fills the trailer (type, signature, CRC, BID) of a page whose content is already in place.
void SealPage(const Layout& layout, PageType type, uint64_t ib, Bid bid, PageBytes& page);
// Checks the trailer of a page read from offset ib; throws NdbError naming what is wrong.
void CheckPage(const Layout& layout, PageType type, uint64_t ib, const PageBytes& page);
Bid PageBid(const Layout& layout, const PageBytes& page);

// A leaf of the node B-tree (NBTENTRY).
struct NodeEntry {
  Nid nid;
  Bid data;
  Bid sub;
  Nid parent;
  uint64_t Key() const { return nid.value; }
  friend bool operator==(const NodeEntry&, const NodeEntry&) = default;
};

// A leaf of the block B-tree (BBTENTRY).
struct BlockEntry {
  Bref ref;
  uint16_t size = 0;
  uint16_t refs = 0;
  uint64_t Key() const { return ref.bid.Key(); }
  friend bool operator==(const BlockEntry&, const BlockEntry&) = default;
};

// An entry of an intermediate B-tree page (BTENTRY): the first key below and where it is.
struct ChildEntry {
  uint64_t key = 0;
  Bref ref;
};

template <typename Entry>
struct BTreePage {
  uint8_t level = 0;
  std::vector<Entry> entries;       // level 0
  std::vector<ChildEntry> children;  // level > 0
};

// How many entries of each kind a page holds.
size_t MaxLeafEntries(const Layout& layout, PageType type);
size_t MaxChildEntries(const Layout& layout);

template <typename Entry>
BTreePage<Entry> ParseBTreePage(const Layout& layout, PageType type, const PageBytes& page);
template <typename Entry>
void FormatBTreePage(const Layout& layout, PageType type, const BTreePage<Entry>& content, PageBytes& page);

// Size of the bitmap part of a map page (rgbAMapBits and kin).
constexpr size_t kMapBitsSize = 496;
// Where the bitmap starts in a map page: ANSI map pages carry four bytes of padding first.
size_t MapBitsOffset(const Layout& layout);

}  // namespace pst::ndb

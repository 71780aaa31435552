/*
 * Encodes and checks the 512-byte pages of the node and block B-trees: the entries at the start of
 * each page, four count bytes after them, and the trailer at the end. A writer fills a page with
 * FormatBTreePage, then seals it with SealPage. Sealing computes the CRC over everything before
 * the trailer, so the content must be final first. A reader runs CheckPage before ParseBTreePage,
 * which does not look at the trailer but rechecks the entry counts against the layout. Field
 * widths come from Layout, so one code path serves both file formats, with BIDs and offsets
 * bidSize bytes wide.
 */
#include "formats/pst/ndb/page.h"

#include <cstring>

#include "common/crc32.h"
#include "formats/pst/ndb/byte_order.h"
#include "formats/pst/ndb/trailer.h"

namespace pst::ndb {

namespace {
// Every type other than the two B-tree types counts as a map page, DList included, and gets a zero
// signature.
bool IsMapPage(PageType type) { return type != PageType::BlockBTree && type != PageType::NodeBTree; }

// The trailer fills the last pageTrailerSize bytes of the page; everything before it is content.
size_t TrailerOffset(const Layout& layout) { return kPageSize - layout.pageTrailerSize; }
// The CRC covers exactly the content, so the trailer's own bytes, the signature among them, lie
// outside it.
size_t CrcSpan(const Layout& layout) { return TrailerOffset(layout); }

// Offsets of cEnt, cEntMax, cbEnt and cLevel after the entries.
size_t CountOffset(const Layout& layout) { return layout.pageEntryBytes; }

// Only leaves differ by tree; intermediate pages of both trees use btEntrySize.
size_t LeafEntrySize(const Layout& layout, PageType type) {
  return type == PageType::NodeBTree ? layout.nbtEntrySize : layout.bbtEntrySize;
}

// The nid is written bidSize bytes wide but read back as its first four bytes; data and sub follow
// at w and 2w, and the four-byte parent sits at 3w.
void ReadEntry(const Layout& l, const uint8_t* p, NodeEntry& e) {
  const size_t w = l.bidSize;
  e.nid.value = common::ReadLe<uint32_t>(p);
  e.data.value = GetWide(p + w, w);
  e.sub.value = GetWide(p + 2 * w, w);
  e.parent.value = common::ReadLe<uint32_t>(p + 3 * w);
}
void WriteEntry(const Layout& l, uint8_t* p, const NodeEntry& e) {
  const size_t w = l.bidSize;
  PutWide(p, e.nid.value, w);
  PutWide(p + w, e.data.value, w);
  PutWide(p + 2 * w, e.sub.value, w);
  common::WriteLe<uint32_t>(p + 3 * w, e.parent.value);
}
// The BID and offset are each w bytes, followed by the two-byte size at 2w and the reference count
// at 2w+2.
void ReadEntry(const Layout& l, const uint8_t* p, BlockEntry& e) {
  const size_t w = l.bidSize;
  e.ref.bid.value = GetWide(p, w);
  e.ref.ib = GetWide(p + w, w);
  e.size = common::ReadLe<uint16_t>(p + 2 * w);
  e.refs = common::ReadLe<uint16_t>(p + 2 * w + 2);
}
void WriteEntry(const Layout& l, uint8_t* p, const BlockEntry& e) {
  const size_t w = l.bidSize;
  PutWide(p, e.ref.bid.value, w);
  PutWide(p + w, e.ref.ib, w);
  common::WriteLe<uint16_t>(p + 2 * w, e.size);
  common::WriteLe<uint16_t>(p + 2 * w + 2, e.refs);
}
}  // namespace

size_t MapBitsOffset(const Layout& layout) { return layout.IsUnicode() ? 0 : 4; }

// Integer division: bytes left over after the last whole entry stay unused.
size_t MaxLeafEntries(const Layout& layout, PageType type) {
  return layout.pageEntryBytes / LeafEntrySize(layout, type);
}
size_t MaxChildEntries(const Layout& layout) { return layout.pageEntryBytes / layout.btEntrySize; }

// The CRC is taken after the content is final, so any change to the page after sealing makes
// CheckPage fail.
void SealPage(const Layout& layout, PageType type, uint64_t ib, Bid bid, PageBytes& page) {
  uint8_t* t = page.data() + TrailerOffset(layout);
  t[0] = static_cast<uint8_t>(type);
  t[1] = static_cast<uint8_t>(type);
  // B-tree pages fold ib and bid together, so the same bytes sealed for one offset do not check at
  // another.
  common::WriteLe<uint16_t>(t + 2, IsMapPage(type) ? 0 : ComputeSignature(ib, bid.value));
  WriteTrailerCrcAndBid(layout, t + 4, common::RawCrc32(page.data(), CrcSpan(layout)), bid);
}

Bid PageBid(const Layout& layout, const PageBytes& page) {
  const uint8_t* t = page.data() + TrailerOffset(layout);
  return TrailerBid(layout, t + 4);
}

void CheckPage(const Layout& layout, PageType type, uint64_t ib, const PageBytes& page) {
  const uint8_t* t = page.data() + TrailerOffset(layout);
  // Both type bytes must equal the expected type; a page of the other B-tree fails here, before
  // its CRC is computed.
  if (t[0] != static_cast<uint8_t>(type) || t[1] != t[0]) {
    throw NdbError("Page at " + Hex(ib) + " has type " + Hex(t[0]) + ", expected " +
                   Hex(static_cast<uint8_t>(type)) + ".");
  }
  const uint32_t stored = TrailerCrc(layout, t + 4);
  const uint32_t crc = common::RawCrc32(page.data(), CrcSpan(layout));
  if (stored != crc) throw NdbError("Page at " + Hex(ib) + " fails its CRC check.");
  // The signature is recomputed from the BID stored in the trailer and the offset the caller read
  // from, which ties the page to its place.
  if (!IsMapPage(type) && common::ReadLe<uint16_t>(t + 2) != ComputeSignature(ib, PageBid(layout, page).value)) {
    throw NdbError("Page at " + Hex(ib) + " has a wrong signature.");
  }
}

template <typename Entry>
BTreePage<Entry> ParseBTreePage(const Layout& layout, PageType type, const PageBytes& page) {
  // c[1], the maximum count, is written by FormatBTreePage but never read back here.
  const uint8_t* c = page.data() + CountOffset(layout);
  const uint8_t count = c[0], entrySize = c[2];
  BTreePage<Entry> out;
  out.level = c[3];
  // The level decides the entry kind: level 0 holds leaf entries of this tree's type, and any
  // higher level holds child entries.
  const size_t expected = out.level == 0 ? LeafEntrySize(layout, type) : layout.btEntrySize;
  // A count whose entries would run past pageEntryBytes is rejected, so every read below stays
  // inside the entry area, clear of the counts and the trailer.
  if (entrySize != expected || size_t{count} * entrySize > layout.pageEntryBytes) {
    throw NdbError("B-tree page has " + std::to_string(count) + " entries of " +
                   std::to_string(entrySize) + " bytes, which its layout cannot hold.");
  }
  const size_t w = layout.bidSize;
  for (size_t i = 0; i < count; ++i) {
    // Entries are stepped by the stored entry size, which the check above forced to equal the
    // expected one.
    const uint8_t* p = page.data() + i * entrySize;
    if (out.level == 0) {
      Entry e;
      ReadEntry(layout, p, e);
      out.entries.push_back(e);
    } else {
      ChildEntry child;
      // A child entry holds the first key below it, then the child page's BID and offset, each w
      // bytes.
      child.key = GetWide(p, w);
      child.ref.bid.value = GetWide(p + w, w);
      child.ref.ib = GetWide(p + 2 * w, w);
      out.children.push_back(child);
    }
  }
  return out;
}

template <typename Entry>
void FormatBTreePage(const Layout& layout, PageType type, const BTreePage<Entry>& content, PageBytes& page) {
  // Zeroing first leaves unused entry slots and the trailer as zeros until SealPage fills the
  // trailer.
  page.fill(0);
  const size_t w = layout.bidSize;
  size_t count = 0, entrySize = 0, maxCount = 0;
  if (content.level == 0) {
    entrySize = LeafEntrySize(layout, type);
    maxCount = MaxLeafEntries(layout, type);
    // count grows with each entry written, so each entry lands at its index times entrySize and
    // count ends as the number of entries.
    for (const Entry& e : content.entries) WriteEntry(layout, page.data() + entrySize * count++, e);
  } else {
    entrySize = layout.btEntrySize;
    maxCount = MaxChildEntries(layout);
    for (const ChildEntry& child : content.children) {
      uint8_t* p = page.data() + entrySize * count++;
      PutWide(p, child.key, w);
      PutWide(p + w, child.ref.bid.value, w);
      PutWide(p + 2 * w, child.ref.ib, w);
    }
  }
  uint8_t* c = page.data() + CountOffset(layout);
  // Each count is stored in a single byte.
  c[0] = static_cast<uint8_t>(count);
  c[1] = static_cast<uint8_t>(maxCount);
  c[2] = static_cast<uint8_t>(entrySize);
  c[3] = content.level;
}

// The templates are defined in this file, so only these node and block entry instantiations are
// available to link.
template BTreePage<NodeEntry> ParseBTreePage(const Layout&, PageType, const PageBytes&);
template BTreePage<BlockEntry> ParseBTreePage(const Layout&, PageType, const PageBytes&);
template void FormatBTreePage(const Layout&, PageType, const BTreePage<NodeEntry>&, PageBytes&);
template void FormatBTreePage(const Layout&, PageType, const BTreePage<BlockEntry>&, PageBytes&);

}  // namespace pst::ndb

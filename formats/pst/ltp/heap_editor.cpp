/*
 * Edits a node's heap in place, one page at a time. PageAt parses a page's block into its header
 * and its allocations the first time the page is used, and caches it in pages_. Allocation turns a
 * HID into a page and a slot. Allocate, Replace and Free change those slot lists and mark their
 * pages dirty. Finish records each changed page's free space in its holder page, formats every
 * dirty page again and passes only those blocks to RewriteStream. Nothing reaches the file before
 * Finish.
 */
#include "formats/pst/ltp/heap_editor.h"

#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

namespace {
// Byte offsets within page 0's header: the client signature at 3 and the user root HID at 4; the
// constructor checks the heap signature at byte 2.
constexpr size_t kClientAt = 3;
constexpr size_t kUserRootAt = 4;
constexpr uint8_t kHeapSignature = 0xEC;
}  // namespace

// This counts allocation bytes only; HeapPageBytes adds the header and page map on top.
size_t HeapEditor::Page::DataBytes() const {
  size_t total = 0;
  for (const auto& a : allocs) total += a.size();
  return total;
}

HeapEditor::HeapEditor(ndb::NodeDatabase& db, ndb::Bid data)
    : db_(db), data_(data), shape_(db.ReadStreamShape(data)), pageCount_(shape_.leaves.size()) {
  // Loading page 0 here also validates its page map, so a malformed first block fails during
  // construction.
  const Page& first = PageAt(0);
  if (first.header[2] != kHeapSignature) throw LtpError("A node's heap has no valid header.");
}

Hid HeapEditor::userRoot() { return common::ReadLe<uint32_t>(PageAt(0).header.data() + kUserRootAt); }
ClientSignature HeapEditor::client() { return static_cast<ClientSignature>(PageAt(0).header[kClientAt]); }

// A cached page is returned from pages_, including new pages that Allocate added past the stream's
// leaves. Any other page is read and parsed once, so later changes to the cached copy survive
// further lookups.
HeapEditor::Page& HeapEditor::PageAt(size_t index) {
  auto it = pages_.find(index);
  if (it != pages_.end()) return it->second;
  if (index >= pageCount_) throw LtpError("Heap page " + std::to_string(index) + " does not exist.");
  const std::vector<uint8_t> block = db_.ReadBlock(shape_.leaves[index]);
  const size_t header = HeapPageHeaderSize(index);
  const std::string where = "Heap page " + std::to_string(index);
  if (block.size() < header + 4) throw LtpError(where + " is too short.");
  // The block starts with the offset of its page map. The map holds the allocation count and then
  // count + 1 offsets starting four bytes in; allocation k spans offsets k-1 to k. With a 12-byte
  // header, count 2 and offsets 12, 20, 26, the allocations are 8 and 6 bytes long.
  const size_t map = common::ReadLe<uint16_t>(block.data());
  if (map < header || map + 4 > block.size()) throw LtpError(where + " has its page map outside.");
  const size_t count = common::ReadLe<uint16_t>(block.data() + map);
  if (map + 4 + 2 * (count + 1) > block.size()) throw LtpError(where + " lists more allocations than it holds.");
  Page page;
  page.header.assign(block.begin(), block.begin() + static_cast<long>(header));
  size_t previous = common::ReadLe<uint16_t>(block.data() + map + 4);
  if (previous < header) throw LtpError(where + " has allocations out of bounds.");
  for (size_t k = 1; k <= count; ++k) {
    const size_t offset = common::ReadLe<uint16_t>(block.data() + map + 4 + 2 * k);
    // Offsets must not decrease and must stay at or below the map, so each allocation is a slice
    // of the data area. Equal offsets give an empty allocation.
    if (offset < previous || offset > map) throw LtpError(where + " has allocations out of bounds.");
    page.allocs.emplace_back(block.begin() + static_cast<long>(previous), block.begin() + static_cast<long>(offset));
    previous = offset;
  }
  return pages_.emplace(index, std::move(page)).first->second;
}

std::vector<uint8_t>& HeapEditor::Allocation(Hid hid, Page*& page) {
  // A HID holds the page in its top 16 bits and the 1-based allocation index in bits 5 to 15. For
  // example, 0x20060 is page 2, allocation 3.
  const size_t index = (hid >> 5) & 0x7FF;
  if (!IsHid(hid) || index == 0) throw LtpError("HID " + ndb::Hex(hid) + " names no allocation of its heap.");
  page = &PageAt(hid >> 16);
  if (index > page->allocs.size()) throw LtpError("HID " + ndb::Hex(hid) + " names no allocation of its heap.");
  return page->allocs[index - 1];
}

std::vector<uint8_t> HeapEditor::Get(Hid hid) {
  Page* page = nullptr;
  return Allocation(hid, page);
}

bool HeapEditor::Fits(size_t index, const Page& page, size_t extraBytes, size_t extraAllocs) const {
  return HeapPageBytes(index, page.DataBytes() + extraBytes, page.allocs.size() + extraAllocs) <=
             db_.layout().maxBlockData &&
         page.allocs.size() + extraAllocs <= kMaxHeapAllocsPerPage;
}

Hid HeapEditor::Allocate(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxHeapAllocation) {
    throw LtpError("A heap allocation of " + std::to_string(bytes.size()) + " bytes is too large.");
  }
  // Only the last page is tried; free space on earlier pages is never looked for.
  size_t index = pageCount_ - 1;
  if (!Fits(index, PageAt(index), bytes.size(), 1)) {
    if (pageCount_ >= 0xFFFF) throw LtpError("The heap has grown past its last page.");
    index = pageCount_++;
    Page fresh;
    // A new page gets a zeroed header of the size its index needs. It exists only in pages_ until
    // Finish writes it.
    fresh.header.assign(HeapPageHeaderSize(index), 0);
    pages_.emplace(index, std::move(fresh));
  }
  Page& page = pages_.at(index);
  page.allocs.push_back(bytes);
  page.dirty = true;
  // This builds the HID that Allocation decodes: page 2 holding three allocations gives (2 << 16)
  // | (3 << 5) = 0x20060.
  return static_cast<Hid>((index << 16) | (page.allocs.size() << 5));
}

Hid HeapEditor::Replace(Hid hid, const std::vector<uint8_t>& bytes) {
  Page* page = nullptr;
  std::vector<uint8_t>& old = Allocation(hid, page);
  const size_t index = hid >> 16;
  // Shrinking is always done in place. Growing is done in place when the page, with the difference
  // added, still fits a block and stays within its allocation limit.
  if (bytes.size() <= old.size() || Fits(index, *page, bytes.size() - old.size(), 0)) {
    old = bytes;
    page->dirty = true;
    return hid;
  }
  // The old slot stays as an empty allocation, so later allocations on the same page keep their
  // indexes and HIDs.
  old.clear();
  page->dirty = true;
  return Allocate(bytes);
}

void HeapEditor::Free(Hid hid) {
  Page* page = nullptr;
  Allocation(hid, page).clear();
  page->dirty = true;
}

ndb::Bid HeapEditor::Finish(ndb::KeptBlocks& kept) {
  std::vector<size_t> changed;
  // Dirty pages are gathered before fill levels are set, because setting a fill level can dirty a
  // holder page that did not otherwise change.
  for (const auto& [index, page] : pages_) {
    if (page.dirty) changed.push_back(index);
  }
  // Nothing changed, so the whole old data tree is kept and returned unchanged.
  if (changed.empty()) {
    kept.insert(data_.Key());
    return data_;
  }
  for (size_t index : changed) {
    const Page& page = pages_.at(index);
    const size_t used = HeapPageBytes(index, page.DataBytes(), page.allocs.size());
    // Each changed page's free space is the block size minus its formatted size. It goes into the
    // header of the page holding its fill level, and that page may need to be loaded first.
    const size_t holder = HeapFillHolder(index);
    Page& holding = PageAt(holder);
    SetHeapFillLevel(holding.header, holder, index, db_.layout().maxBlockData - used);
    holding.dirty = true;
  }
  std::map<size_t, std::vector<uint8_t>> blocks;
  for (const auto& [index, page] : pages_) {
    if (!page.dirty) continue;
    std::vector<uint8_t> data;
    std::vector<uint16_t> sizes;
    data.reserve(page.DataBytes());
    for (const auto& a : page.allocs) {
      data.insert(data.end(), a.begin(), a.end());
      sizes.push_back(static_cast<uint16_t>(a.size()));
    }
    blocks.emplace(index, FormatHeapPage(page.header, data, sizes));
  }
  // Only dirty pages are passed, keyed by page index, to be written against the stream's old
  // shape.
  return db_.RewriteStream(shape_, blocks, kept);
}

}  // namespace pst::ltp

/*
 * Lays out a heap as pages, one per block: a page header, the allocations back to back, padding to
 * an even size, then a page map of allocation offsets. HeapReader checks every page map up front
 * and then serves allocations by HID. HeapWriter appends allocations to the last page and opens a
 * new one when the page would outgrow the layout's block size or reach the allocation limit.
 * Finish writes headers, fill levels and page maps. Reserve and Fill let a writer place a
 * structure before the values it refers to.
 */
#include "formats/pst/ltp/heap.h"

#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

namespace {
constexpr uint8_t kHeapSignature = 0xEC;
constexpr size_t kFirstHeaderSize = 12;   // HNHDR
constexpr size_t kPageHeaderSize = 2;     // HNPAGEHDR
constexpr size_t kBitmapHeaderSize = 66;  // HNBITMAPHDR

// Pages 8, 136, 264 and so on carry the 66-byte bitmap header.
bool IsBitmapPage(size_t index) { return index % 128 == 8; }

// Fill levels of the format: how much room a page still has, in sixteen steps.
uint8_t FillLevel(size_t freeBytes) {
  // The first step whose threshold the free bytes reach gives the level: 3000 free bytes is level
  // 1, and fewer than 8 is level 15.
  static constexpr size_t kSteps[] = {3584, 2560, 2048, 1792, 1536, 1280, 1024, 768, 512, 256, 128, 64, 32, 16, 8};
  for (uint8_t level = 0; level < 15; ++level) {
    if (freeBytes >= kSteps[level]) return level;
  }
  return 15;
}
}  // namespace

size_t HeapPageHeaderSize(size_t pageIndex) {
  return pageIndex == 0 ? kFirstHeaderSize : IsBitmapPage(pageIndex) ? kBitmapHeaderSize : kPageHeaderSize;
}

// Pages 0 to 7 report to page 0; from page 8 on, each run of 128 reports to its first page, so
// page 140 gives 140 - 132 % 128 = 136.
size_t HeapFillHolder(size_t pageIndex) { return pageIndex < 8 ? 0 : pageIndex - (pageIndex - 8) % 128; }

void SetHeapFillLevel(std::vector<uint8_t>& holderHeader, size_t holderIndex, size_t pageIndex, size_t freeBytes) {
  const size_t k = pageIndex - holderIndex;
  // Fill levels are four-bit values, two per byte, starting at byte 8 of the first header and byte
  // 2 of a bitmap header, with even `k` in the low nibble. Holder 8 and page 11 give k = 3, so
  // byte 3, high nibble.
  uint8_t& pair = holderHeader[(holderIndex == 0 ? 8 : 2) + k / 2];
  const int shift = 4 * static_cast<int>(k % 2);
  pair = static_cast<uint8_t>((pair & ~(0x0F << shift)) | (FillLevel(freeBytes) << shift));
}

size_t HeapPageBytes(size_t pageIndex, size_t dataBytes, size_t allocs) {
  const size_t data = HeapPageHeaderSize(pageIndex) + dataBytes;
  // Header and data padded to even, then the map's two counts and allocs + 1 offsets: page 0 with
  // 100 data bytes in 3 allocations takes 12 + 100 + 4 + 8 = 124.
  return data + (data % 2) + 4 + 2 * (allocs + 1);
}

std::vector<uint8_t> FormatHeapPage(std::vector<uint8_t> block, const std::vector<uint8_t>& data,
                                    const std::vector<uint16_t>& sizes) {
  const size_t first = block.size();
  block.insert(block.end(), data.begin(), data.end());
  if (block.size() % 2) block.push_back(0);
  // The block's first two bytes hold the page map's offset, which is the padded end of the data.
  common::WriteLe<uint16_t>(block.data(), static_cast<uint16_t>(block.size()));
  ByteWriter w(block);
  w.U16(static_cast<uint16_t>(sizes.size()));
  // The free count is always written as zero.
  w.U16(0);
  size_t offset = first;
  // Offsets start at the header's end, one per allocation start plus the end: a 2-byte header with
  // sizes 4 and 6 gives 2, 6 and 12.
  w.U16(static_cast<uint16_t>(offset));
  for (uint16_t size : sizes) {
    offset += size;
    w.U16(static_cast<uint16_t>(offset));
  }
  return block;
}

HeapReader::HeapReader(std::vector<std::vector<uint8_t>> blocks) {
  // Byte 2 of the first block holds the heap signature and byte 3 the client signature, which is
  // checked next.
  if (blocks.empty() || blocks[0].size() < kFirstHeaderSize || blocks[0][2] != kHeapSignature) {
    throw LtpError("A node's heap has no valid header.");
  }
  const uint8_t client = blocks[0][3];
  if (client != 0x7C && client != 0xB5 && client != 0xBC) {
    throw LtpError("A node's heap has an unknown client signature " + ndb::Hex(client) + ".");
  }
  client_ = static_cast<ClientSignature>(client);
  userRoot_ = common::ReadLe<uint32_t>(blocks[0].data() + 4);
  for (size_t i = 0; i < blocks.size(); ++i) {
    Page page;
    page.data = std::move(blocks[i]);
    const size_t header = i == 0 ? kFirstHeaderSize : IsBitmapPage(i) ? kBitmapHeaderSize : kPageHeaderSize;
    if (page.data.size() < header) throw LtpError("Heap page " + std::to_string(i) + " is too short.");
    const size_t map = common::ReadLe<uint16_t>(page.data.data());
    if (map + 4 > page.data.size()) throw LtpError("Heap page " + std::to_string(i) + " has its page map outside.");
    const size_t count = common::ReadLe<uint16_t>(page.data.data() + map);
    if (map + 4 + 2 * (count + 1) > page.data.size()) {
      throw LtpError("Heap page " + std::to_string(i) + " lists more allocations than it holds.");
    }
    for (size_t k = 0; k <= count; ++k) {
      const uint16_t offset = common::ReadLe<uint16_t>(page.data.data() + map + 4 + 2 * k);
      // Offsets must not pass the map, must never decrease, and the first must clear the header,
      // so every span Get returns lies inside the page data.
      if (offset > map || (k > 0 && offset < page.offsets.back()) || (k == 0 && offset < header)) {
        throw LtpError("Heap page " + std::to_string(i) + " has allocations out of bounds.");
      }
      page.offsets.push_back(offset);
    }
    pages_.push_back(std::move(page));
  }
}

std::span<const uint8_t> HeapReader::Get(Hid hid) const {
  const size_t pageIndex = hid >> 16;
  // A HID keeps the page in its high 16 bits and a 1-based allocation index in bits 5 to 15: 0x20
  // is page 0, allocation 1, and 0x10040 is page 1, allocation 2.
  const size_t index = (hid >> 5) & 0x7FF;
  if (!IsHid(hid) || index == 0 || pageIndex >= pages_.size() || index >= pages_[pageIndex].offsets.size()) {
    throw LtpError("HID " + ndb::Hex(hid) + " names no allocation of its heap.");
  }
  const Page& page = pages_[pageIndex];
  // The span points into the reader's page data and stays valid only as long as the reader does.
  return {page.data.data() + page.offsets[index - 1], size_t{page.offsets[index]} - page.offsets[index - 1]};
}

// layout_ is kept as a reference, so the layout must outlive the writer. The heap starts with one
// empty page.
HeapWriter::HeapWriter(const ndb::Layout& layout, ClientSignature client) : layout_(layout), client_(client) {
  pages_.emplace_back();
}

size_t HeapWriter::UsedBytes(const Page& page, size_t pageIndex, size_t extraAllocs) const {
  return HeapPageBytes(pageIndex, page.data.size(), page.sizes.size() + extraAllocs);
}

Hid HeapWriter::Allocate(const uint8_t* data, size_t size) {
  if (size > kMaxHeapAllocation) throw LtpError("A heap allocation of " + std::to_string(size) + " bytes is too large.");
  // UsedBytes counts the new allocation's map entry, and a page is also closed once it holds
  // kMaxHeapAllocsPerPage allocations.
  if (UsedBytes(pages_.back(), pages_.size() - 1, 1) + size > layout_.maxBlockData ||
      pages_.back().sizes.size() >= kMaxHeapAllocsPerPage) {
    if (pages_.size() >= 0xFFFF) throw LtpError("The heap has grown past its last page.");
    pages_.emplace_back();
  }
  Page& page = pages_.back();
  if (size > 0) page.data.insert(page.data.end(), data, data + size);
  page.sizes.push_back(static_cast<uint16_t>(size));
  // The index is the new count, so allocation indices start at 1, and a zero-size allocation still
  // gets its own HID.
  return static_cast<Hid>(((pages_.size() - 1) << 16) | (page.sizes.size() << 5));
}

Hid HeapWriter::Reserve(size_t size) {
  const std::vector<uint8_t> zeros(size, 0);
  return Allocate(zeros);
}

void HeapWriter::Fill(Hid hid, const std::vector<uint8_t>& data) {
  const size_t pageIndex = hid >> 16;
  const size_t index = (hid >> 5) & 0x7FF;
  if (!IsHid(hid) || index == 0 || pageIndex >= pages_.size() || index > pages_[pageIndex].sizes.size() ||
      pages_[pageIndex].sizes[index - 1] != data.size()) {
    throw LtpError("HID " + ndb::Hex(hid) + " names no reserved allocation of " + std::to_string(data.size()) +
                   " bytes.");
  }
  Page& page = pages_[pageIndex];
  size_t offset = 0;
  // The allocation's place in the page data is the sum of the sizes before it.
  for (size_t k = 0; k + 1 < index; ++k) offset += page.sizes[k];
  std::copy(data.begin(), data.end(), page.data.begin() + static_cast<long>(offset));
}

std::vector<std::vector<uint8_t>> HeapWriter::Finish() const {
  std::vector<std::vector<uint8_t>> out;
  std::vector<uint8_t> fill(pages_.size());
  // Each page's fill level comes from the room left in a full block after its header, data and
  // map.
  for (size_t i = 0; i < pages_.size(); ++i) fill[i] = FillLevel(layout_.maxBlockData - UsedBytes(pages_[i], i, 0));
  auto packFill = [&](uint8_t* dest, size_t first, size_t count) {
    for (size_t k = 0; k < count && first + k < fill.size(); ++k) {
      // Header bytes start zeroed, so ORing places each nibble without masking, and packing stops
      // at the last page.
      dest[k / 2] |= static_cast<uint8_t>(fill[first + k] << (4 * (k % 2)));
    }
  };
  for (size_t i = 0; i < pages_.size(); ++i) {
    const Page& page = pages_[i];
    std::vector<uint8_t> block(HeapPageHeaderSize(i), 0);
    if (i == 0) {
      block[2] = kHeapSignature;
      block[3] = static_cast<uint8_t>(client_);
      common::WriteLe<uint32_t>(block.data() + 4, userRoot_);
      packFill(block.data() + 8, 0, 8);
    } else if (IsBitmapPage(i)) {
      // A bitmap page records itself and the 127 pages after it in its 64 fill bytes.
      packFill(block.data() + 2, i, 128);
    }
    block = FormatHeapPage(std::move(block), page.data, page.sizes);
    out.push_back(std::move(block));
  }
  return out;
}

}  // namespace pst::ltp

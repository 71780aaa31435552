// Heap-on-node (MS-PST 2.3.1): small allocations packed into the blocks of one node's data,
// each found by a HID of block index and allocation index.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "formats/pst/ndb/types.h"

namespace pst::ltp {

// Damage or limits in a heap, B-tree, property context or table context.
class LtpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Hid = uint32_t;
// A HID or, when its low five bits name another node type, a subnode's NID.
using Hnid = uint32_t;
inline bool IsHid(Hnid hnid) { return (hnid & 0x1F) == 0; }

enum class ClientSignature : uint8_t { TableContext = 0x7C, BTree = 0xB5, PropertyContext = 0xBC };

constexpr size_t kMaxHeapAllocation = 3580;
constexpr size_t kMaxHeapAllocsPerPage = 2047;

// Page layout shared by the heap's writers.
size_t HeapPageHeaderSize(size_t pageIndex);
// The page whose header keeps this page's fill level: the first page for the first eight,
// then every 128th page from the ninth.
size_t HeapFillHolder(size_t pageIndex);
// Sets a page's fill level in its holder's header bytes, for `freeBytes` left on it.
void SetHeapFillLevel(std::vector<uint8_t>& holderHeader, size_t holderIndex, size_t pageIndex, size_t freeBytes);
// Bytes a page takes with allocations of `dataBytes` in all, `allocs` of them.
size_t HeapPageBytes(size_t pageIndex, size_t dataBytes, size_t allocs);
// One page's block: its header bytes, then the allocations and the page map.
std::vector<uint8_t> FormatHeapPage(std::vector<uint8_t> header, const std::vector<uint8_t>& data,
                                    const std::vector<uint16_t>& sizes);

class HeapReader {
 public:
  // Checks the heap header and every page map before anything is read.
  explicit HeapReader(std::vector<std::vector<uint8_t>> pages);
  ClientSignature client() const { return client_; }
  Hid userRoot() const { return userRoot_; }
  // Throws LtpError for a HID that names no allocation.
  std::span<const uint8_t> Get(Hid hid) const;

 private:
  struct Page {
    std::vector<uint8_t> data;
    std::vector<uint16_t> offsets;  // rgibAlloc: cAlloc + 1 entries
  };
  std::vector<Page> pages_;
  ClientSignature client_;
  Hid userRoot_ = 0;
};

class HeapWriter {
 public:
  HeapWriter(const ndb::Layout& layout, ClientSignature client);
  Hid Allocate(const uint8_t* data, size_t size);
  Hid Allocate(const std::vector<uint8_t>& data) { return Allocate(data.data(), data.size()); }
  // Room for bytes known only later, so that a structure can come before the values it refers
  // to, as Outlook lays its heaps out. Fill must give exactly `size` bytes.
  Hid Reserve(size_t size);
  void Fill(Hid hid, const std::vector<uint8_t>& data);
  void SetUserRoot(Hid hid) { userRoot_ = hid; }
  // The heap's blocks, ready to be written as the node's data.
  std::vector<std::vector<uint8_t>> Finish() const;

 private:
  struct Page {
    std::vector<uint8_t> data;  // allocations, back to back
    std::vector<uint16_t> sizes;
  };
  size_t UsedBytes(const Page& page, size_t pageIndex, size_t extraAllocs) const;

  const ndb::Layout& layout_;
  ClientSignature client_;
  Hid userRoot_ = 0;
  std::vector<Page> pages_;
};

}  // namespace pst::ltp

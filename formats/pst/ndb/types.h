// Identifiers and sizes of the node database (MS-PST 2.2.2): node IDs, block IDs, block
// references, and the per-format layout that differs between Unicode and ANSI files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pst::ndb {

// A damaged file, a failed read or write, or a request the format cannot hold.
class NdbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FileFormat { Unicode, Ansi };

// NID_TYPE values (MS-PST 2.2.2.1).
enum class NidType : uint8_t {
  Hid = 0x00,
  Internal = 0x01,
  NormalFolder = 0x02,
  SearchFolder = 0x03,
  NormalMessage = 0x04,
  Attachment = 0x05,
  SearchUpdateQueue = 0x06,
  SearchCriteriaObject = 0x07,
  AssocMessage = 0x08,
  ContentsTableIndex = 0x0A,
  ReceiveFolderTable = 0x0B,
  OutgoingQueueTable = 0x0C,
  HierarchyTable = 0x0D,
  ContentsTable = 0x0E,
  AssocContentsTable = 0x0F,
  SearchContentsTable = 0x10,
  AttachmentTable = 0x11,
  RecipientTable = 0x12,
  SearchTableIndex = 0x13,
  Ltp = 0x1F,
};
constexpr uint32_t kNidTypeCount = 32;

// A node ID: five bits of type and 27 bits of index.
struct Nid {
  uint32_t value = 0;

  static constexpr Nid Make(NidType type, uint32_t index) {
    return Nid{(index << 5) | static_cast<uint32_t>(type)};
  }
  constexpr NidType Type() const { return static_cast<NidType>(value & 0x1F); }
  constexpr uint32_t Index() const { return value >> 5; }
  // The node that pairs with this one under another type (a folder's tables share its index).
  constexpr Nid WithType(NidType type) const { return Make(type, Index()); }
  friend constexpr auto operator<=>(const Nid&, const Nid&) = default;
};

// A block ID. Bit 1 marks internal blocks (data-tree and subnode-tree blocks); bit 0 is
// reserved and ignored when comparing.
struct Bid {
  uint64_t value = 0;

  constexpr bool IsInternal() const { return (value & 2) != 0; }
  constexpr bool IsNull() const { return value == 0; }
  constexpr uint64_t Key() const { return value & ~uint64_t{1}; }
  friend constexpr bool operator==(const Bid& a, const Bid& b) { return a.Key() == b.Key(); }
  friend constexpr auto operator<=>(const Bid& a, const Bid& b) { return a.Key() <=> b.Key(); }
};

struct Bref {
  Bid bid;
  uint64_t ib = 0;
  friend constexpr bool operator==(const Bref&, const Bref&) = default;
};

constexpr size_t kPageSize = 512;
constexpr size_t kBlockAlign = 64;
constexpr size_t kMaxBlockSize = 8192;
// Every AMap maps 496 * 8 slots of 64 bytes, itself included.
constexpr uint64_t kFirstAMapOffset = 0x4400;
constexpr uint64_t kAMapCoverage = 496 * 8 * 64;
constexpr uint64_t kDListOffset = 0x4200;

// Sizes that differ between the two formats.
struct Layout {
  FileFormat format;
  size_t bidSize;             // 8 or 4
  size_t headerSize;          // 564 or 512
  size_t pageTrailerSize;     // 16 or 12
  size_t pageEntryBytes;      // 488 or 496: room for B-tree entries
  size_t blockTrailerSize;    // 16 or 12
  size_t maxBlockData;        // 8176 or 8180
  size_t btEntrySize;         // intermediate B-tree entry
  size_t nbtEntrySize;        // node B-tree leaf entry
  size_t bbtEntrySize;        // block B-tree leaf entry
  uint64_t maxFileSize;       // what the format's offsets can address

  static const Layout& For(FileFormat format);
  bool IsUnicode() const { return format == FileFormat::Unicode; }
  size_t BlockSizeOnDisk(size_t dataSize) const {
    return (dataSize + blockTrailerSize + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
  }
};

std::string Hex(uint64_t value);

}  // namespace pst::ndb

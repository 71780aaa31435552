// A storage tree to compound file bytes (MS-CFB version 3, 512-byte sectors). Everything is laid
// out first and then written once, front to back, so the cost is linear in the entries and the
// bytes whatever the number of siblings in one storage, and no copy of the streams is made.
#include <algorithm>
#include <cstring>

#include "common/byte_order.h"
#include "formats/msg/compound_file.h"

namespace msg {
namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
// Streams shorter than 4096 bytes go into the mini stream in 64-byte mini sectors; at 4096 or more
// they take whole 512-byte sectors.
constexpr uint64_t kMiniStreamCutoff = 4096;
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kEntriesPerSector = kSectorSize / kEntrySize;
constexpr uint32_t kIdsPerSector = kSectorSize / 4;
// The header lists the first 109 FAT sectors; any further ones are listed in DIFAT sectors.
constexpr uint32_t kHeaderFatSlots = 109;
// The name field is 64 bytes of UTF-16 with a terminator: 31 units take 62 bytes, and the
// terminator takes the last 2.
constexpr size_t kMaxNameUnits = 31;

constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
// Has the same value as kFreeSector, but is used for sibling and child links in the directory
// tree.
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

// Written as the entry's type byte; Kind{0} marks an unused directory slot.
enum class Kind : uint8_t { kStorage = 1, kStream = 2, kRoot = 5 };
enum class Colour : uint8_t { kRed = 0, kBlack = 1 };

// One directory entry while laying out. stream is a span over the caller's bytes, so the Storage
// tree must outlive Write. storage is set for the root and for storages, and start is filled in by
// PlaceStreams.
struct DirEntry {
  std::string name;
  Kind kind;
  std::span<const uint8_t> stream = {};
  const Storage* storage = nullptr;
  Colour colour = Colour::kBlack;
  uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
  uint32_t start = kEndOfChain;
  uint64_t size = 0;
};

// Rounds up: 4097 bytes at 512 per sector give 9, and 0 bytes give 0.
uint32_t SectorsFor(uint64_t bytes, uint32_t unit) { return static_cast<uint32_t>((bytes + unit - 1) / unit); }

// Siblings are ordered shorter name first, then by upper-cased name, as readers search them.
bool NameBefore(const std::string& a, const std::string& b) {
  // Length decides first, so "Z" sorts before "ab". Names of the same length that differ only in
  // ASCII case compare equal both ways, and AddChildren relies on that to refuse "Foo" beside
  // "FOO".
  if (a.size() != b.size()) return a.size() < b.size();
  auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
  return false;
}

class Layout {
 public:
  // Entry 0 is the root. The loop is index-based because AddChildren appends to entries_ during
  // the loop. Each storage's children land contiguously after all earlier entries, which builds
  // the list breadth-first.
  explicit Layout(const Storage& root) {
    entries_.push_back({"Root Entry", Kind::kRoot, {}, &root});
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].storage) AddChildren(static_cast<uint32_t>(i));
  }

  // The file's bytes in order, handed to out piece by piece.
  void Write(const CompoundSink& out) {
    // This has to run before the sector counts, because it sets bigSectors_ and miniSectors_.
    PlaceStreams();
    const uint32_t dirSectors = SectorsFor(entries_.size(), kEntriesPerSector);
    // Each mini sector takes one 4-byte mini FAT id: 200 mini sectors are 800 bytes, which needs 2
    // sectors.
    const uint32_t miniFatSectors = SectorsFor(uint64_t{miniSectors_} * 4, kSectorSize);
    const uint32_t miniStreamSectors = SectorsFor(uint64_t{miniSectors_} * kMiniSectorSize, kSectorSize);
    // These are the sectors other than the FAT and DIFAT, which must be counted as well.
    const uint64_t before = uint64_t{bigSectors_} + miniStreamSectors + miniFatSectors + dirSectors;
    if (before >= kDifatSector) throw MsgError("the message is too large for a compound file");
    // The FAT maps every sector, its own and the DIFAT's among them.
    uint32_t fatSectors = 0, difatSectors = 0;
    // Finds the smallest FAT that maps every sector including itself and the DIFAT. With before =
    // 1000, 7 FAT sectors hold 896 ids, which is fewer than 1007, while 8 hold 1024, which covers
    // 1008. Beyond 109 FAT sectors, each DIFAT sector lists 127 of them and uses its last slot for
    // a link.
    for (;;) {
      difatSectors = fatSectors > kHeaderFatSlots ? SectorsFor(fatSectors - kHeaderFatSlots, kIdsPerSector - 1) : 0;
      if (uint64_t{fatSectors} * kIdsPerSector >= before + fatSectors + difatSectors) break;
      ++fatSectors;
    }
    // The final count must also stay below the special ids that start at kDifatSector.
    if (before + fatSectors + difatSectors >= kDifatSector)
      throw MsgError("the message is too large for a compound file");

    // Large streams occupy sectors from 0 upward. Sector 0 is the first sector after the header.
    const uint32_t miniStreamStart = bigSectors_;
    const uint32_t miniFatStart = miniStreamStart + miniStreamSectors;
    const uint32_t dirStart = miniFatStart + miniFatSectors;
    const uint32_t fatStart = dirStart + dirSectors;
    const uint32_t difatStart = fatStart + fatSectors;

    // Both tables are padded with free ids to whole sectors, so IdBytes later emits whole sectors.
    std::vector<uint32_t> fat(uint64_t{fatSectors} * kIdsPerSector, kFreeSector);
    std::vector<uint32_t> miniFat(uint64_t{miniFatSectors} * kIdsPerSector, kFreeSector);
    // Links count consecutive slots, each to the next and the last to end-of-chain. For example,
    // first 5 with count 3 gives 5→6, 6→7, 7→end. A count of 0 writes nothing.
    auto chain = [](std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
      for (uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
    };
    for (const DirEntry& e : entries_) {
      if (e.kind != Kind::kStream || e.size == 0) continue;
      // This uses the same cutoff as PlaceStreams, so each stream is chained in the table whose
      // positions it was given.
      if (e.size < kMiniStreamCutoff)
        chain(miniFat, e.start, SectorsFor(e.size, kMiniSectorSize));
      else
        chain(fat, e.start, SectorsFor(e.size, kSectorSize));
    }
    chain(fat, miniStreamStart, miniStreamSectors);
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, dirStart, dirSectors);
    for (uint32_t i = 0; i < fatSectors; ++i) fat[fatStart + i] = kFatSector;
    for (uint32_t i = 0; i < difatSectors; ++i) fat[difatStart + i] = kDifatSector;
    // The root's start and size describe the mini stream as whole mini sectors: 3 mini sectors
    // give a size of 192.
    entries_[0].start = miniSectors_ ? miniStreamStart : kEndOfChain;
    entries_[0].size = uint64_t{miniSectors_} * kMiniSectorSize;

    std::vector<uint32_t> difat(uint64_t{difatSectors} * kIdsPerSector, kFreeSector);
    for (uint32_t i = kHeaderFatSlots; i < fatSectors; ++i) {
      const uint32_t slot = i - kHeaderFatSlots;
      // FAT sector i = 236 is slot 127, which goes to DIFAT sector 1, position 0, that is
      // difat[128].
      difat[slot / (kIdsPerSector - 1) * kIdsPerSector + slot % (kIdsPerSector - 1)] = fatStart + i;
    }
    for (uint32_t d = 0; d < difatSectors; ++d)
      difat[d * kIdsPerSector + kIdsPerSector - 1] = d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain;

    // In sector order: header, large streams, mini stream, mini FAT, directory, FAT, DIFAT.
    Bytes header(kSectorSize, 0);
    WriteHeader(header.data(), fatSectors, dirStart, miniFatSectors ? miniFatStart : kEndOfChain, miniFatSectors,
                difatSectors ? difatStart : kEndOfChain, difatSectors, fatStart);
    out(header);
    // Streams are written in entry order, the same order in which PlaceStreams numbered them, so
    // the bytes fall on the sectors the FAT chains.
    for (const DirEntry& e : entries_)
      if (e.kind == Kind::kStream && e.size >= kMiniStreamCutoff) Padded(out, e.stream, kSectorSize);
    uint64_t miniBytes = 0;
    for (const DirEntry& e : entries_)
      if (e.kind == Kind::kStream && e.size > 0 && e.size < kMiniStreamCutoff)
        miniBytes += Padded(out, e.stream, kMiniSectorSize);
    // Fills the rest of the mini stream's last sector. For example, 192 mini bytes leave 320
    // zeros.
    Zeros(out, uint64_t{miniStreamSectors} * kSectorSize - miniBytes);
    out(IdBytes(miniFat));
    Bytes directory(uint64_t{dirSectors} * kSectorSize, 0);
    for (size_t i = 0; i < entries_.size(); ++i) WriteEntry(directory.data() + i * kEntrySize, entries_[i]);
    // The unused slots of the last directory sector are written as empty entries.
    for (size_t i = entries_.size(); i < size_t{dirSectors} * kEntriesPerSector; ++i)
      WriteEntry(directory.data() + i * kEntrySize, DirEntry{"", Kind{0}});
    out(directory);
    out(IdBytes(fat));
    out(IdBytes(difat));
  }

 private:
  // Checks a storage's names, sorts its children, appends them contiguously and hangs them under
  // the parent as a balanced tree.
  void AddChildren(uint32_t parent) {
    const Storage& storage = *entries_[parent].storage;
    std::vector<DirEntry> children;
    children.reserve(storage.streams.size() + storage.borrowed.size() + storage.storages.size());
    for (const auto& [name, bytes] : storage.streams) children.push_back({name, Kind::kStream, bytes, nullptr});
    for (const auto& [name, bytes] : storage.borrowed) children.push_back({name, Kind::kStream, bytes, nullptr});
    for (const auto& [name, child] : storage.storages) children.push_back({name, Kind::kStorage, {}, child.get()});
    for (const DirEntry& child : children) {
      // The length is counted in bytes. The check below admits only printable ASCII, so bytes
      // equal UTF-16 units.
      if (child.name.empty() || child.name.size() > kMaxNameUnits)
        throw MsgError("the entry name \"" + child.name + "\" does not fit a compound file");
      for (unsigned char c : child.name)
        if (c < 0x20 || c >= 0x80 || c == '/' || c == '\\' || c == ':' || c == '!')
          throw MsgError("the entry name \"" + child.name + "\" does not fit a compound file");
    }
    std::sort(children.begin(), children.end(), [](const DirEntry& a, const DirEntry& b) { return NameBefore(a.name, b.name); });
    // Equal neighbours after sorting are a duplicate. That can be a stream and a storage with one
    // name, or two names differing only in case.
    for (size_t i = 1; i < children.size(); ++i)
      if (!NameBefore(children[i - 1].name, children[i].name))
        throw MsgError("two entries are named \"" + children[i].name + "\" in one storage");
    const auto first = static_cast<uint32_t>(entries_.size());
    for (DirEntry& child : children) {
      // Storages keep a size of 0.
      child.size = child.stream.size();
      entries_.push_back(std::move(child));
    }
    const auto count = static_cast<uint32_t>(children.size());
    int height = 0;
    while ((uint64_t{1} << height) <= count) ++height;  // of the tree Balance builds
    entries_[parent].child = Balance(first, first + count, 0, height);
  }

  // The middle entry of [begin, end) becomes the root of the range's tree. The tree is full but
  // for its last level, whose entries are red and the others black: a valid red-black tree.
  uint32_t Balance(uint32_t begin, uint32_t end, int depth, int height) {
    if (begin >= end) return kNoEntry;
    // The range is sorted, so an in-order walk yields NameBefore order. With 5 children, 2 is the
    // root, 1 and 4 sit under it, and 0 and 3 are leaves at depth 2 = height − 1, so they are red.
    // Every path then holds two black entries.
    const uint32_t middle = begin + (end - begin) / 2;
    entries_[middle].left = Balance(begin, middle, depth + 1, height);
    entries_[middle].right = Balance(middle + 1, end, depth + 1, height);
    // The depth > 0 test keeps a lone child, the tree's root, black even when it is the last
    // level.
    const bool lastLevel = depth > 0 && depth == height - 1 && entries_[middle].left == kNoEntry &&
                           entries_[middle].right == kNoEntry;
    entries_[middle].colour = lastLevel ? Colour::kRed : Colour::kBlack;
    return middle;
  }

  // Gives each non-empty stream its start in entry order. Mini streams take a run of mini sectors,
  // and large streams take a run of large sectors.
  void PlaceStreams() {
    for (DirEntry& e : entries_) {
      if (e.kind != Kind::kStream || e.size == 0) continue;
      if (e.size < kMiniStreamCutoff) {
        e.start = miniSectors_;
        miniSectors_ += SectorsFor(e.size, kMiniSectorSize);
      } else {
        // A stream's size must fit the 32-bit size field.
        if (e.size > 0xFFFFFFFFull) throw MsgError("a stream of the message is too large for a compound file");
        e.start = bigSectors_;
        const uint64_t next = uint64_t{bigSectors_} + SectorsFor(e.size, kSectorSize);
        // Sector ids must stay below the special values.
        if (next >= kDifatSector) throw MsgError("the message is too large for a compound file");
        bigSectors_ = static_cast<uint32_t>(next);
      }
    }
  }

  // The bytes, then zeros up to a whole number of units; how many bytes that made.
  static uint64_t Padded(const CompoundSink& out, std::span<const uint8_t> bytes, uint32_t unit) {
    out(bytes);
    // For example, 100 bytes at a unit of 64 give whole = 128, so 28 zeros are written and 128 is
    // returned.
    const uint64_t whole = uint64_t{SectorsFor(bytes.size(), unit)} * unit;
    Zeros(out, whole - bytes.size());
    return whole;
  }

  static void Zeros(const CompoundSink& out, uint64_t count) {
    static constexpr uint8_t kZeros[kSectorSize] = {};
    // Sends zeros in pieces of at most 512 bytes from one zero-filled buffer. A count of 0 sends
    // nothing.
    for (; count > 0; count -= std::min<uint64_t>(count, kSectorSize))
      out({kZeros, static_cast<size_t>(std::min<uint64_t>(count, kSectorSize))});
  }

  static void Put16(uint8_t* at, uint16_t v) { common::WriteLe<uint16_t>(at, v); }
  static void Put32(uint8_t* at, uint32_t v) { common::WriteLe<uint32_t>(at, v); }

  static Bytes IdBytes(const std::vector<uint32_t>& ids) {
    Bytes bytes(ids.size() * 4);
    for (size_t i = 0; i < ids.size(); ++i) Put32(bytes.data() + 4 * i, ids[i]);
    return bytes;
  }

  static void WriteEntry(uint8_t* at, const DirEntry& e) {
    // Each ASCII byte is widened to one UTF-16 unit.
    for (size_t i = 0; i < e.name.size(); ++i) Put16(at + 2 * i, static_cast<unsigned char>(e.name[i]));
    // The length is in bytes and includes the terminator: "Root Entry" gives 22. An empty name
    // gives 0.
    Put16(at + 64, e.name.empty() ? 0 : static_cast<uint16_t>(2 * (e.name.size() + 1)));
    at[66] = static_cast<uint8_t>(e.kind);
    at[67] = static_cast<uint8_t>(e.kind == Kind{0} ? Colour::kRed : e.colour);
    Put32(at + 68, e.left);
    Put32(at + 72, e.right);
    Put32(at + 76, e.child);
    // A storage's class ID, if it has one, goes at offset 80.
    if (e.storage && e.storage->clsid) std::memcpy(at + 80, e.storage->clsid->bytes.data(), 16);
    const bool holdsData = e.kind == Kind::kRoot || (e.kind == Kind::kStream && e.size > 0);
    // The root always writes its start. Non-empty streams write theirs, empty streams write
    // end-of-chain, and storages and unused slots write 0.
    Put32(at + 116, holdsData ? e.start : (e.kind == Kind::kStream ? kEndOfChain : 0));
    Put32(at + 120, static_cast<uint32_t>(e.size));
  }

  // Fields not set here stay zero, because the caller passes a zeroed sector.
  static void WriteHeader(uint8_t* h, uint32_t fatSectors, uint32_t dirStart, uint32_t miniFatStart,
                          uint32_t miniFatSectors, uint32_t difatStart, uint32_t difatSectors, uint32_t fatStart) {
    static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h, kSignature, sizeof kSignature);
    Put16(h + 24, 0x003E);  // minor version
    Put16(h + 26, 0x0003);  // major version: 512-byte sectors
    Put16(h + 28, 0xFFFE);  // little-endian
    Put16(h + 30, 9);       // sector shift
    Put16(h + 32, 6);       // mini sector shift
    Put32(h + 44, fatSectors);
    Put32(h + 48, dirStart);
    Put32(h + 56, static_cast<uint32_t>(kMiniStreamCutoff));
    Put32(h + 60, miniFatStart);
    Put32(h + 64, miniFatSectors);
    Put32(h + 68, difatStart);
    Put32(h + 72, difatSectors);
    // Header slots past the FAT's sectors are marked free.
    for (uint32_t i = 0; i < kHeaderFatSlots; ++i)
      Put32(h + 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSector);
  }

  std::vector<DirEntry> entries_;
  uint32_t bigSectors_ = 0;
  uint32_t miniSectors_ = 0;
};

}  // namespace

void WriteCompoundFile(const Storage& root, const CompoundSink& out) { Layout(root).Write(out); }

Bytes WriteCompoundFile(const Storage& root) {
  Bytes file;
  // Collects the pieces in order into one buffer.
  WriteCompoundFile(root, [&](std::span<const uint8_t> bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); });
  return file;
}

}  // namespace msg

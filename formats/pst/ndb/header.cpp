/*
 * Reads and writes the file header in both formats, and builds the header of a new file. A table
 * of field offsets for each format lets ParseHeader and SerializeHeader share one body of code,
 * while GetWide and PutWide handle the 4- or 8-byte width of IDs and offsets. ParseHeader first
 * calls DetectFormat on the magic values and version. It then checks size, CRCs, sentinel and
 * encoding before it reads any field. SerializeHeader fills a zeroed buffer and computes the CRCs
 * last, since they cover the fields.
 */
#include "formats/pst/ndb/header.h"

#include <cstring>

#include "common/crc32.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::ndb {

namespace {
constexpr uint8_t kMagic[4] = {'!', 'B', 'D', 'N'};
constexpr uint16_t kMagicClient = 0x4D53;  // "SM"
constexpr uint8_t kSentinel = 0x80;
// The partial CRC covers bytes 8 to 478 and is stored at offset 4. The Unicode full CRC covers
// bytes 8 to 523 and is stored at 524, just after its range.
constexpr size_t kPartialCrcStart = 8;
constexpr size_t kPartialCrcSize = 471;
constexpr size_t kFullCrcSize = 516;

// Byte offsets of the fields that move between the formats.
struct Offsets {
  size_t nextBlockBid, nextPageBid, unique, nid, root, fm, fp, sentinel, crypt, fullCrc;
};
constexpr Offsets kUnicodeOffsets{516, 32, 40, 44, 180, 256, 384, 512, 513, 524};
// ANSI headers have no full CRC, so fullCrc is 0 here and is read or written only for Unicode.
constexpr Offsets kAnsiOffsets{24, 28, 32, 36, 164, 204, 332, 460, 461, 0};

const Offsets& OffsetsFor(FileFormat f) { return f == FileFormat::Unicode ? kUnicodeOffsets : kAnsiOffsets; }

void ParseRoot(const uint8_t* p, size_t w, Root& root) {
  // The root's first 4 bytes are skipped here and left zero by WriteRoot. Eight wide fields
  // follow, so amapValid lands at 4 + 8w: 68 bytes in for Unicode, 36 for ANSI.
  size_t o = 4;
  root.fileEof = GetWide(p + o, w); o += w;
  root.amapLast = GetWide(p + o, w); o += w;
  root.amapFree = GetWide(p + o, w); o += w;
  root.pmapFree = GetWide(p + o, w); o += w;
  root.nbt.bid.value = GetWide(p + o, w); o += w;
  root.nbt.ib = GetWide(p + o, w); o += w;
  root.bbt.bid.value = GetWide(p + o, w); o += w;
  root.bbt.ib = GetWide(p + o, w); o += w;
  root.amapValid = p[o];
}

void WriteRoot(uint8_t* p, size_t w, const Root& root) {
  size_t o = 4;
  for (uint64_t v : {root.fileEof, root.amapLast, root.amapFree, root.pmapFree, root.nbt.bid.value,
                     root.nbt.ib, root.bbt.bid.value, root.bbt.ib}) {
    PutWide(p + o, v, w);
    o += w;
  }
  p[o] = root.amapValid;
}
}  // namespace

Header Header::Initial(FileFormat format) {
  Header h;
  h.format = format;
  h.version = format == FileFormat::Unicode ? 23 : 14;
  h.nextPageBid = 4;
  h.nextBlockBid = 4;
  // Types not set below also start at 0x400; the fill comes first so that every slot has a value.
  h.nextNid.fill(0x400);
  h.nextNid[static_cast<size_t>(NidType::NormalFolder)] = 0x400;
  h.nextNid[static_cast<size_t>(NidType::SearchFolder)] = 0x4000;
  h.nextNid[static_cast<size_t>(NidType::NormalMessage)] = 0x10000;
  h.nextNid[static_cast<size_t>(NidType::AssocMessage)] = 0x8000;
  h.root.amapValid = kAMapValid;
  return h;
}

size_t HeaderSize(FileFormat format) { return Layout::For(format).headerSize; }

FileFormat DetectFormat(const uint8_t* data, size_t size) {
  // 24 bytes hold the magic, client magic and version read here. The full length is checked by
  // ParseHeader once the format is known.
  if (size < 24 || std::memcmp(data, kMagic, 4) != 0 || common::ReadLe<uint16_t>(data + 8) != kMagicClient) {
    throw NdbError("Not a PST file: the header's magic values are missing.");
  }
  const uint16_t version = common::ReadLe<uint16_t>(data + 10);
  if (version == 14 || version == 15) return FileFormat::Ansi;
  // Versions 14 and 15 are ANSI; 23 and above, except 36, are Unicode; anything else, such as 16
  // to 22 or 36, is refused.
  if (version >= 23 && version != 36) return FileFormat::Unicode;
  throw NdbError("Unsupported PST version " + std::to_string(version) + ".");
}

Header ParseHeader(const uint8_t* data, size_t size) {
  const FileFormat format = DetectFormat(data, size);
  const Layout& layout = Layout::For(format);
  // Checked only after DetectFormat, because the size needed depends on the format.
  if (size < layout.headerSize) throw NdbError("The PST header is truncated.");
  const Offsets& off = OffsetsFor(format);
  // The CRCs are checked before any field is read, so a damaged header is refused as a whole.
  const uint32_t partial = common::RawCrc32(data + kPartialCrcStart, kPartialCrcSize);
  if (partial != common::ReadLe<uint32_t>(data + 4)) {
    throw NdbError("The PST header's CRC does not match (stored " + Hex(common::ReadLe<uint32_t>(data + 4)) +
                   ", computed " + Hex(partial) + ").");
  }
  if (format == FileFormat::Unicode) {
    const uint32_t full = common::RawCrc32(data + kPartialCrcStart, kFullCrcSize);
    if (full != common::ReadLe<uint32_t>(data + off.fullCrc)) throw NdbError("The PST header's full CRC does not match.");
  }
  if (data[off.sentinel] != kSentinel) throw NdbError("The PST header's sentinel byte is wrong.");
  // Checked here so that the cast to CryptMethod below only ever sees 0, 1 or 2.
  if (!IsKnownCryptMethod(data[off.crypt])) {
    throw NdbError("Unknown block encoding " + Hex(data[off.crypt]) + " in the PST header.");
  }
  Header h;
  h.format = format;
  h.version = common::ReadLe<uint16_t>(data + 10);
  h.clientVersion = common::ReadLe<uint16_t>(data + 12);
  const size_t w = layout.bidSize;
  h.nextBlockBid = GetWide(data + off.nextBlockBid, w);
  h.nextPageBid = GetWide(data + off.nextPageBid, w);
  h.unique = common::ReadLe<uint32_t>(data + off.unique);
  for (size_t i = 0; i < kNidTypeCount; ++i) h.nextNid[i] = common::ReadLe<uint32_t>(data + off.nid + 4 * i);
  ParseRoot(data + off.root, w, h.root);
  h.crypt = static_cast<CryptMethod>(data[off.crypt]);
  return h;
}

std::vector<uint8_t> SerializeHeader(const Header& h) {
  const Layout& layout = Layout::For(h.format);
  const Offsets& off = OffsetsFor(h.format);
  // Zero-filled, so reserved bytes and the CRC slots start at zero.
  std::vector<uint8_t> out(layout.headerSize, 0);
  uint8_t* p = out.data();
  std::memcpy(p, kMagic, 4);
  common::WriteLe<uint16_t>(p + 8, kMagicClient);
  common::WriteLe<uint16_t>(p + 10, h.version);
  common::WriteLe<uint16_t>(p + 12, h.clientVersion);
  p[14] = 0x01;  // bPlatformCreate
  p[15] = 0x01;  // bPlatformAccess
  const size_t w = layout.bidSize;
  PutWide(p + off.nextBlockBid, h.nextBlockBid, w);
  PutWide(p + off.nextPageBid, h.nextPageBid, w);
  common::WriteLe<uint32_t>(p + off.unique, h.unique);
  for (size_t i = 0; i < kNidTypeCount; ++i) common::WriteLe<uint32_t>(p + off.nid + 4 * i, h.nextNid[i]);
  WriteRoot(p + off.root, w, h.root);
  // The old free maps are no longer used; the format asks for them to be all ones.
  std::memset(p + off.fm, 0xFF, 128);
  std::memset(p + off.fp, 0xFF, 128);
  p[off.sentinel] = kSentinel;
  p[off.crypt] = static_cast<uint8_t>(h.crypt);
  // The CRCs come last because they cover the fields written above. The partial CRC at offset 4
  // lies outside both ranges, so the order of the two CRCs does not matter.
  common::WriteLe<uint32_t>(p + 4, common::RawCrc32(p + kPartialCrcStart, kPartialCrcSize));
  if (h.format == FileFormat::Unicode) common::WriteLe<uint32_t>(p + off.fullCrc, common::RawCrc32(p + kPartialCrcStart, kFullCrcSize));
  return out;
}

}  // namespace pst::ndb

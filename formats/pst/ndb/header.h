// The file header and its ROOT (MS-PST 2.2.2.5, 2.2.2.6), Unicode and ANSI.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/pst/ndb/crypt.h"
#include "formats/pst/ndb/types.h"

namespace pst::ndb {

struct Root {
  uint64_t fileEof = 0;
  uint64_t amapLast = 0;
  uint64_t amapFree = 0;
  uint64_t pmapFree = 0;
  Bref nbt;
  Bref bbt;
  uint8_t amapValid = 0;
};

// fAMapValid: the allocation maps describe the file.
constexpr uint8_t kAMapValid = 0x02;

struct Header {
  FileFormat format = FileFormat::Unicode;
  uint16_t version = 23;
  uint16_t clientVersion = 19;
  uint64_t nextPageBid = 0;   // bidNextP
  uint64_t nextBlockBid = 0;  // bidNextB
  uint32_t unique = 0;        // dwUnique, changed by every commit
  std::array<uint32_t, kNidTypeCount> nextNid{};  // rgnid: next index per NID type
  Root root;
  CryptMethod crypt = CryptMethod::Permute;

  // A new, empty file's header.
  static Header Initial(FileFormat format);
};

// The header's size in bytes on disk, which is also how much Parse needs.
size_t HeaderSize(FileFormat format);
// Reads the format from the magic and version; throws NdbError on anything not a PST.
FileFormat DetectFormat(const uint8_t* data, size_t size);
Header ParseHeader(const uint8_t* data, size_t size);
std::vector<uint8_t> SerializeHeader(const Header& header);

}  // namespace pst::ndb

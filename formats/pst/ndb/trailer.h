// The trailer fields that pages and blocks share: wSig, which ties a page or block to the place it
// was written for, and the CRC and BID, whose order the file's format sets.
#pragma once

#include <cstdint>

#include "common/byte_order.h"
#include "formats/pst/ndb/types.h"

namespace pst::ndb {

// The low word of (offset ^ BID) folded with its high word.
inline uint16_t ComputeSignature(uint64_t ib, uint64_t bid) {
  const uint64_t v = ib ^ bid;
  return static_cast<uint16_t>((v >> 16) ^ v);
}

// `fields` points at the CRC/BID pair: 4 bytes into the trailer of either.
inline void WriteTrailerCrcAndBid(const Layout& layout, uint8_t* fields, uint32_t crc, Bid bid) {
  if (layout.IsUnicode()) {
    common::WriteLe<uint32_t>(fields, crc);
    common::WriteLe<uint64_t>(fields + 4, bid.value);
  } else {
    common::WriteLe<uint32_t>(fields, static_cast<uint32_t>(bid.value));
    common::WriteLe<uint32_t>(fields + 4, crc);
  }
}

inline uint32_t TrailerCrc(const Layout& layout, const uint8_t* fields) {
  return common::ReadLe<uint32_t>(layout.IsUnicode() ? fields : fields + 4);
}

inline Bid TrailerBid(const Layout& layout, const uint8_t* fields) {
  return Bid{layout.IsUnicode() ? common::ReadLe<uint64_t>(fields + 4) : common::ReadLe<uint32_t>(fields)};
}

}  // namespace pst::ndb

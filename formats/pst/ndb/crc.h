// The file's CRC (MS-PST 5.3): CRC-32 with the usual reflected polynomial, started at zero
// and not inverted at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pst::ndb {

uint32_t ComputeCrc(const uint8_t* data, size_t size);

// wSig of pages and blocks: the low word of (offset ^ BID) folded with its high word.
inline uint16_t ComputeSignature(uint64_t ib, uint64_t bid) {
  const uint64_t v = ib ^ bid;
  return static_cast<uint16_t>((v >> 16) ^ v);
}

}  // namespace pst::ndb

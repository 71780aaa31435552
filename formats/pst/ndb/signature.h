// wSig of pages and blocks: ties a page or block to the place it was written for.
#pragma once

#include <cstdint>

namespace pst::ndb {

// The low word of (offset ^ BID) folded with its high word.
inline uint16_t ComputeSignature(uint64_t ib, uint64_t bid) {
  const uint64_t v = ib ^ bid;
  return static_cast<uint16_t>((v >> 16) ^ v);
}

}  // namespace pst::ndb

#include "formats/pst/ndb/crypt.h"

#include <cstring>

namespace pst::ndb {

namespace {
#include "formats/pst/ndb/crypt_tables.inc"

// Unrolled by eight: the look-ups of a run do not wait for each other, which runs about
// half again as fast as the plain loop. In place (out == data) each byte is read before
// it is written.
void Permute(const uint8_t* table, const uint8_t* data, size_t size, uint8_t* out) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    out[i] = table[data[i]];
    out[i + 1] = table[data[i + 1]];
    out[i + 2] = table[data[i + 2]];
    out[i + 3] = table[data[i + 3]];
    out[i + 4] = table[data[i + 4]];
    out[i + 5] = table[data[i + 5]];
    out[i + 6] = table[data[i + 6]];
    out[i + 7] = table[data[i + 7]];
  }
  for (; i < size; ++i) out[i] = table[data[i]];
}

// The cyclic method is its own inverse; its key is the low 32 bits of the block's BID.
void Cyclic(uint32_t key, const uint8_t* data, size_t size, uint8_t* out) {
  auto w = static_cast<uint16_t>(key ^ (key >> 16));
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    b = static_cast<uint8_t>(b + static_cast<uint8_t>(w));
    b = kCryptR[b];
    b = static_cast<uint8_t>(b + static_cast<uint8_t>(w >> 8));
    b = kCryptS[b];
    b = static_cast<uint8_t>(b - static_cast<uint8_t>(w >> 8));
    b = kCryptI[b];
    b = static_cast<uint8_t>(b - static_cast<uint8_t>(w));
    out[i] = b;
    w = static_cast<uint16_t>(w + 1);
  }
}
}  // namespace

bool IsKnownCryptMethod(uint8_t raw) { return raw <= 0x02; }

void EncodeBlockDataInto(CryptMethod method, uint64_t bid, const uint8_t* data, size_t size, uint8_t* out) {
  switch (method) {
    case CryptMethod::None:
      if (out != data && size > 0) std::memcpy(out, data, size);
      return;
    case CryptMethod::Permute: Permute(kCryptR, data, size, out); return;
    case CryptMethod::Cyclic: Cyclic(static_cast<uint32_t>(bid), data, size, out); return;
  }
}

void EncodeBlockData(CryptMethod method, uint64_t bid, uint8_t* data, size_t size) {
  EncodeBlockDataInto(method, bid, data, size, data);
}

void DecodeBlockData(CryptMethod method, uint64_t bid, uint8_t* data, size_t size) {
  switch (method) {
    case CryptMethod::None: return;
    case CryptMethod::Permute: Permute(kCryptI, data, size, data); return;
    case CryptMethod::Cyclic: Cyclic(static_cast<uint32_t>(bid), data, size, data); return;
  }
}

}  // namespace pst::ndb

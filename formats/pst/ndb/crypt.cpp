#include "formats/pst/ndb/crypt.h"

namespace pst::ndb {

namespace {
#include "formats/pst/ndb/crypt_tables.inc"

void Permute(const uint8_t* table, uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] = table[data[i]];
}

// The cyclic method is its own inverse; its key is the low 32 bits of the block's BID.
void Cyclic(uint32_t key, uint8_t* data, size_t size) {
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
    data[i] = b;
    w = static_cast<uint16_t>(w + 1);
  }
}
}  // namespace

bool IsKnownCryptMethod(uint8_t raw) { return raw <= 0x02; }

void EncodeBlockData(CryptMethod method, uint64_t bid, uint8_t* data, size_t size) {
  switch (method) {
    case CryptMethod::None: return;
    case CryptMethod::Permute: Permute(kCryptR, data, size); return;
    case CryptMethod::Cyclic: Cyclic(static_cast<uint32_t>(bid), data, size); return;
  }
}

void DecodeBlockData(CryptMethod method, uint64_t bid, uint8_t* data, size_t size) {
  switch (method) {
    case CryptMethod::None: return;
    case CryptMethod::Permute: Permute(kCryptI, data, size); return;
    case CryptMethod::Cyclic: Cyclic(static_cast<uint32_t>(bid), data, size); return;
  }
}

}  // namespace pst::ndb

#include "formats/pst/ndb/crypt.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pst::ndb {

namespace {
#include "formats/pst/ndb/crypt_tables.inc"

// Unrolled by eight: the look-ups of a run do not wait for each other, which runs about
// half again as fast as the plain loop. In place (out == data) each byte is read before
// it is written.
void PermuteBytes(const uint8_t* table, const uint8_t* data, size_t size, uint8_t* out) {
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

#if defined(__x86_64__)
// 64 bytes a step where the processor can look them up in a 128-byte table at once: the
// table's halves are chosen by each byte's top bit.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PermuteVbmi(const uint8_t* table, const uint8_t* data,
                                                                         size_t size, uint8_t* out) {
  const __m512i t0 = _mm512_loadu_si512(table);
  const __m512i t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128);
  const __m512i t3 = _mm512_loadu_si512(table + 192);
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const __m512i v = _mm512_loadu_si512(data + i);
    const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
    _mm512_storeu_si512(out + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
  }
  PermuteBytes(table, data + i, size - i, out + i);
}
#endif

using PermuteFunction = void (*)(const uint8_t*, const uint8_t*, size_t, uint8_t*);

PermuteFunction ChoosePermute() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")) return PermuteVbmi;
#endif
  return PermuteBytes;
}

void Permute(const uint8_t* table, const uint8_t* data, size_t size, uint8_t* out) {
  static const PermuteFunction permute = ChoosePermute();
  permute(table, data, size, out);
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

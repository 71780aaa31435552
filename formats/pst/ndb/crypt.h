// Encodings of external data blocks (MS-PST 5.1, 5.2). We write NDB_CRYPT_PERMUTE and read
// all three methods.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pst::ndb {

enum class CryptMethod : uint8_t { None = 0x00, Permute = 0x01, Cyclic = 0x02 };

bool IsKnownCryptMethod(uint8_t raw);

void EncodeBlockData(CryptMethod method, uint64_t bid, uint8_t* data, size_t size);
void DecodeBlockData(CryptMethod method, uint64_t bid, uint8_t* data, size_t size);
// The same encoding written to `out` (which is `data` or does not overlap it): copying and
// encoding a block in one pass.
void EncodeBlockDataInto(CryptMethod method, uint64_t bid, const uint8_t* data, size_t size, uint8_t* out);

}  // namespace pst::ndb

// CRC-32 of the reflected polynomial 0xEDB88320 kept as a bare register: started from the value
// given (0 for a fresh sum) and inverted neither on entry nor at the end. The PST file and
// compressed RTF store their checksums in this form, which is not zlib's finished CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// Passing the result of one call as crc continues the sum over the next bytes.
uint32_t RawCrc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace common

#include "common/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace common {

// zlib's crc32 inverts the register on entry and on exit; inverting around it leaves the bare
// register. Its tables are much faster than a byte loop.
uint32_t RawCrc32(const uint8_t* data, size_t size, uint32_t crc) {
  uLong sum = ~crc;
  while (size > 0) {
    const auto chunk = static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
    sum = crc32(sum, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(~sum);
}

}  // namespace common

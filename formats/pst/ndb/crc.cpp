#include "formats/pst/ndb/crc.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace pst::ndb {

// zlib's crc32 pre- and post-inverts; inverting around it gives the plain register the file
// uses. zlib's tables are much faster than a byte loop.
uint32_t ComputeCrc(const uint8_t* data, size_t size) {
  uLong crc = 0xFFFFFFFFul;
  while (size > 0) {
    const auto chunk = static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(~crc);
}

}  // namespace pst::ndb

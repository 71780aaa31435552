// The CRC of compressed RTF (MS-OXRTFCP 2.1.3.2): the CRC-32 table of polynomial 0xEDB88320,
// started at 0 and without the final inversion that zlib's CRC-32 applies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtf {

uint32_t RtfCrc(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace rtf

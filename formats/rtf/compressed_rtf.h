// Compressed RTF as PR_RTF_COMPRESSED holds it (MS-OXRTFCP): a 16-byte header, then either
// LZFu-compressed data with its CRC or the RTF as it is (MELA).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtf {

enum class RtfForm { kCompressed, kUncompressed };

struct DecompressResult {
  std::vector<uint8_t> rtf;  // every byte that could be recovered, also when error is set
  std::string error;         // empty when the data was whole and its CRC right
  bool ok() const { return error.empty(); }
};

DecompressResult DecompressRtf(const uint8_t* data, size_t size);
inline DecompressResult DecompressRtf(const std::vector<uint8_t>& data) {
  return DecompressRtf(data.data(), data.size());
}

std::vector<uint8_t> CompressRtf(std::string_view rtf, RtfForm form = RtfForm::kCompressed);

}  // namespace rtf

// Feeds arbitrary bytes to the compressed RTF reader and checks that what it returns
// compresses and reads back unchanged.
#include <cstdlib>

#include "formats/rtf/compressed_rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rtf::DecompressResult result = rtf::DecompressRtf(data, size);
  std::string text(result.rtf.begin(), result.rtf.end());
  rtf::DecompressResult again = rtf::DecompressRtf(rtf::CompressRtf(text));
  if (!again.ok() || again.rtf != result.rtf) std::abort();
  return 0;
}

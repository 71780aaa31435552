// Feeds arbitrary bytes to the RTF text reader, which must read them all without faults and
// never give more characters than it was given bytes.
#include <cstdlib>

#include "formats/rtf/rtf_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = rtf::RtfToPlainText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (text.size() > size) std::abort();
  return 0;
}

// Counts the parts of arbitrary bytes and has GMime's parser make them: the two must agree, or
// a message could pass the part limit that guards the parser.
#include <cstdlib>

#include "formats/mime/mime_cost.h"
#include "formats/mime/tests/parts_gmime_makes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (mime::CountMimeParts(text, INT64_MAX - 1) != mime::testing::PartsGMimeMakes(text)) std::abort();
  return 0;
}

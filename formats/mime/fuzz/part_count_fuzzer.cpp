// Counts the parts of arbitrary bytes and has GMime's parser make them: the two must agree, or
// a message could pass the part limit that guards the parser; and the header fields and addresses
// counted must be at least those the parser makes, or a message could pass their bounds.
#include <cstdlib>
#include <limits>

#include "formats/mime/mime_cost.h"
#include "formats/mime/tests/parts_gmime_makes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mime::MimeCost cost = mime::MeasureMime(text, mime::PartsOnly(std::numeric_limits<int64_t>::max() - 1));
  if (cost.parts != mime::testing::PartsGMimeMakes(text)) std::abort();
  if (cost.headerFields < mime::testing::HeaderFieldsGMimeMakes(text)) std::abort();
  if (cost.addresses < mime::testing::AddressesGMimeMakes(text)) std::abort();
  return 0;
}

// Counts the parts of arbitrary bytes and has GMime's parser make them: the two must agree, or
// a message could pass the part limit that guards the parser; and the addresses counted must be
// at least those the parser makes, or a message could pass the address bound.
#include <cstdlib>
#include <limits>

#include "formats/mime/mime_cost.h"
#include "formats/mime/tests/parts_gmime_makes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr int64_t kUnbounded = std::numeric_limits<int64_t>::max() - 1;
  const mime::MimeCost cost = mime::MeasureMime(text, {kUnbounded, kUnbounded, kUnbounded, kUnbounded});
  if (cost.parts != mime::testing::PartsGMimeMakes(text)) std::abort();
  if (cost.addresses < mime::testing::AddressesGMimeMakes(text)) std::abort();
  return 0;
}

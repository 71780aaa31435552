// Has GMime's parser read arbitrary bytes held to bounds, and on its own: held to small bounds it
// makes no more than they allow whatever the bytes, and where nothing passes them it makes what it
// makes on its own. The counter's header fields and addresses stay at least those the parser makes
// of data that ends before the parser's buffer does.
#include <cstdlib>
#include <limits>

#include "formats/mime/bounded_parse.h"
#include "formats/mime/mime_cost.h"
#include "formats/mime/tests/parts_gmime_makes.h"

namespace {

int64_t PartsOf(GMimeMessage* message) {
  int64_t parts = 0;
  mime::testing::EachObject(GMIME_OBJECT(message),
                            [&](GMimeObject* object) { parts += GMIME_IS_MESSAGE(object) ? 0 : 1; });
  return parts;
}

mime::BoundedMessage Parse(std::string_view text, const mime::MimeBounds& bounds) {
  mime::GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
  return mime::ParseWithinBounds(stream.get(), text, bounds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mime::EnsureGMimeReady();
  const int64_t made = mime::testing::PartsGMimeMakes(text);

  mime::MimeBounds small = mime::MimeBounds::ForSize(size);
  small.parts = 8;
  const mime::BoundedMessage bounded = Parse(text, small);
  if (bounded.excess.empty() && bounded.message && PartsOf(bounded.message.get()) > small.parts) std::abort();

  const mime::BoundedMessage whole = Parse(text, mime::PartsOnly(std::numeric_limits<int64_t>::max() / 8));
  if (!whole.excess.empty() || (whole.message ? PartsOf(whole.message.get()) : 0) != made) std::abort();

  if (size < 4096) {
    const mime::MimeCost cost = mime::MeasureMime(text, mime::PartsOnly(std::numeric_limits<int64_t>::max() - 1));
    if (cost.parts != made) std::abort();
    if (cost.headerFields < mime::testing::HeaderFieldsGMimeMakes(text)) std::abort();
    if (cost.addresses < mime::testing::AddressesGMimeMakes(text)) std::abort();
  }
  return 0;
}

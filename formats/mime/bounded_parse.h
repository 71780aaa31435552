// GMime's parser held to the bounds of a reading whatever the data holds. The cost counter reads
// the data as one piece; the parser reads it through a buffer of its own, and where a line meets
// the buffer's edge it may take a delimiter the counter does not, or miss one the counter takes,
// and from there on make parts, fields and addresses the counter never saw. So the parser reads
// through a stream that gives it no more once what it has made, or may make of what it was
// given, is beyond the bounds; what it made is counted again when it is done.
#pragma once

#include <gmime/gmime.h>

#include <string>
#include <string_view>

#include "formats/mime/gmime_handles.h"
#include "formats/mime/mime_cost.h"

namespace mime {

struct BoundedMessage {
  GPtr<GMimeMessage> message;  // null when the parser found no message, or the data is refused
  std::string excess;          // why the data is refused, as CostBeyondBounds says it; else empty
};

// source is a seekable stream over exactly the bytes of data, from its start; the parts' contents
// stay substreams of it.
BoundedMessage ParseWithinBounds(GMimeStream* source, std::string_view data, const MimeBounds& bounds);

}  // namespace mime

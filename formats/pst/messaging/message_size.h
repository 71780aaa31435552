// The size a message takes (PR_MESSAGE_SIZE) as the sum of what its values hold: every property
// of the message, of its recipients and of its attachments, attachment data and embedded
// messages included. Headers of heaps and blocks are not counted: the size stays the same
// whatever the file's layout.
#pragma once

#include <cstdint>

#include "formats/pst/ltp/property_context.h"

namespace pst::messaging {

// Bytes of one value as stored: fixed-size types their width, strings (without terminator) and
// binaries their length, multi-valued ones the sum of their values.
uint64_t ValueSize(const mapi::PropValue& value);
uint64_t PropertiesSize(const ltp::PropertyRefs& props);
// PT_LONG holds up to 2^31 - 1.
int32_t SizeValue(uint64_t size);

}  // namespace pst::messaging

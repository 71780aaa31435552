// A message with a text field longer than the store reads (store::kMaxTextBytes) is not read at
// all: whatever a reader asks of it but its item ID, by which it is still found, raises.
#pragma once

#include "platform/groupwise/store/records.h"

namespace groupwise {

// Raises a dispatch exception with code E_OUTOFMEMORY and a text that names the message, the
// field and its length. The message's record must note an oversized field.
[[noreturn]] void RaiseOversizedText(const store::MessageRecord& message);

}  // namespace groupwise

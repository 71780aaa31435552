// A message or an address-book entry with a text field longer than the store reads
// (store::kMaxTextBytes) is not read at all: whatever a reader asks of it raises (but a message's
// item ID, by which it is still found, and its subject, by which it is still named).
#pragma once

#include "platform/groupwise/store/records.h"

namespace groupwise {

// Raises a dispatch exception with code E_OUTOFMEMORY and a text that names the message, the
// field and its length. The message's record must note an oversized field.
[[noreturn]] void RaiseOversizedText(const store::MessageRecord& message);
// The message as far as it is named: its subject as a text shows it (the start and the end of the
// subject, when that is the text too long to read), nothing else.
store::MessageRecord NamedOnly(const store::MessageRecord& message);
// The same for an entry, named by its display text (or its name, without one). The entry's
// record must note an oversized field.
[[noreturn]] void RaiseOversizedText(const store::EntryRecord& entry);

}  // namespace groupwise

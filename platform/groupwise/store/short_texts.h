// The short texts of a message and of its recipients, attachments and categories, as a store
// reads them within kMaxTextBytes: SQL for one such column, for whether any of a message's is
// beyond the bound, and for the first that is. Parameters: ?1 the message, ?2 the bound, ?3 how
// many characters of a value's start and end a text showing it needs.
#pragma once

#include <string>

namespace groupwise::store {

// The column's text when within the bound, else NULL.
std::string BoundedText(const char* column);

// An expression of a row of the messages table: 1 when one of its short texts, or of its
// recipients', attachments' or categories', is beyond the bound.
std::string AnyTextBeyondBound();

// A statement whose row, if any, is the first such text: what it is ("subject", "recipient
// name", ...), its length in bytes, the start and the end of its value.
std::string FirstTextBeyondBound();

}  // namespace groupwise::store

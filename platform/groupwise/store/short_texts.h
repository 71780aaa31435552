// The short texts of a message and of its recipients, attachments and categories, as a store
// reads them within kMaxTextBytes: SQL for one such column, for whether any of a message's is
// beyond the bound, for the first that is, and for parts of it. Each statement reads a value it
// looks at whole, and holds every copy it makes until it ends: a statement looks at one value
// beyond the bound once.
#pragma once

#include <string>

namespace groupwise::store {

// The column's text when within the bound (?2), else NULL.
std::string BoundedText(const char* column);

// An expression: 1 when a short text of the recipients, attachments or categories of message ?1
// is beyond the bound (?2). The message's own are told by BoundedText.
std::string AnyPartTextBeyondBound();

// A statement whose row, if any, is the first text of message ?1 beyond the bound ?2: which text
// it is (an index for the two below), the row that holds it and its length in bytes.
const std::string& FirstTextBeyondBound();

// The text at the index as a refusal names it ("subject", "recipient name", ...).
const char* ShortTextField(int index);

// A statement whose row is a part of the text at the index in the row ?2 of message ?1: ?3
// characters from the start, or from the end when negative.
const std::string& ShortTextPart(int index);

}  // namespace groupwise::store

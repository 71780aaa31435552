// A message's MIME copy, its text body and its recipients.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"

class CQvGWItem;
class CQvGWRecipients;

namespace reader {

class CQvGWSession;

// Saves the whole message as a MIME file and makes it the item's MIME file when it holds at
// least 2 bytes; hasBody tells whether it did. A shorter copy is removed at once. The message
// holder shares the message without a reference of its own. False, with GroupWise's text in
// errorText, when GroupWise reports the message too large to write: the item cannot be read.
bool FillMinimumBody(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item, bool& hasBody,
                     QString& errorText);

// The body as an RTF value file, else as plain text, else as the body's default text.
void GetMessageBody(CQvGWSession& session, CQvGWItem* item, com::DispatchDriver& message);

// Only the RTF body, for a message whose MIME copy gave the item its text: the copy holds no
// RTF, so what the RTF body says beyond the plain text would otherwise be lost.
void GetRtfBody(CQvGWSession& session, CQvGWItem* item, com::DispatchDriver& message);

// One recipient; a recipient with neither a name nor an address is dropped, one whose type
// cannot be read counts as To.
void FillRecipient(CQvGWSession& session, com::DispatchDriver& recipient, CQvGWRecipients* recipients);

}  // namespace reader

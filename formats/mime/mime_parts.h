// Small reads of GMime parts that the reader and the preview share, and the calendar part that
// the writers of MIME forms share.
#pragma once

#include <string>

#include "formats/mime/eml_file.h"
#include "formats/mime/gmime_handles.h"

namespace mime {

// "type/subtype" in lower case; "text/plain" when the part has no type.
std::string MediaType(GMimeObject* object);
bool IsAttachmentDisposition(GMimeObject* object);
// The type a file name suggests; "application/octet-stream" when it suggests none.
std::string MediaTypeOfName(const std::string& name);
// The part's content with its transfer encoding undone.
Bytes DecodedContent(GMimePart* part);
// The object with its headers, as it stands in the message.
Bytes Serialized(GMimeObject* object);

// The transfer encoding for a message/rfc822 body, where no encoding but 7bit, 8bit and binary
// is allowed, so that the message stays readable as it is: 7bit, else 8bit, else binary (NULs,
// bare carriage returns, lines longer than 998 octets).
GMimeContentEncoding EmbeddedMessageEncoding(const uint8_t* data, size_t size);

// A published calendar (calendar_part.h) as a text/calendar part with method=PUBLISH, in UTF-8
// whatever characters it holds, the charset of iCalendar objects (RFC 5545).
GMimeObject* CalendarPart(const std::string& calendar);

}  // namespace mime

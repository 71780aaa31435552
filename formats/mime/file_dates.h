// An attached message's creation and modification times (PR_CREATION_TIME,
// PR_LAST_MODIFICATION_TIME) on the part that carries it, as the creation-date and
// modification-date of its Content-Disposition (RFC 2183): an RFC 822 file has no other place for
// them, and mail programs read them there.
#pragma once

#include <gmime/gmime.h>

#include <cstdint>

#include "formats/mapi/prop_value.h"

namespace mime {

inline constexpr char kCreationDate[] = "creation-date";
inline constexpr char kModificationDate[] = "modification-date";

// The moment (seconds since 1970, UTC) as the parameter, in the form of a Date header at the
// local offset; the part gets an attachment disposition when it has none.
void SetFileDate(GMimeObject* part, const char* parameter, int64_t utcSeconds);

// Both times the message holds onto its part.
void WriteFileDates(const mapi::PropertyBag& message, GMimeObject* part);

// Gives the message the times its part holds; a date that cannot be read is left out.
void ReadFileDates(GMimeObject* part, mapi::PropertyBag& message);

}  // namespace mime

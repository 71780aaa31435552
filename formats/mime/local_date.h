// Moments as the local clock shows them, for the dates of MIME headers and cards; the offset is
// the one formats/mapi/local_time.h gives for that moment.
#pragma once

#include <gmime/gmime.h>

#include <cstdint>

namespace mime {

// A UTC moment (seconds since 1970) at the local offset of that moment; the caller unrefs it.
// None when GLib cannot hold the date.
GDateTime* NewLocalDateTime(int64_t utcSeconds);

// A moment as a header writes it: at its local offset, or at UTC where that offset is no whole
// number of minutes (a town's mean time of old), which a header cannot write. The caller unrefs
// it; none when GLib cannot hold the date.
GDateTime* NewHeaderDateTime(int64_t utcSeconds);

// The message's Date header, the moment as NewHeaderDateTime gives it.
void SetLocalDate(GMimeMessage* message, int64_t utcSeconds);

}  // namespace mime

// The one rule between a local wall-clock time (how GroupWise keeps its dates) and the UTC
// moment that PST properties, .msg files, MIME headers and calendars hold. The zone is the
// process's local zone (TZ, else /etc/localtime); each time takes the offset that zone's rules
// give for that very date, summer or winter, not the offset of today.
//
// Near a change of offset the wall clock skips an hour or shows one twice. A skipped time is read
// with the offset in force before the change (02:30 on the night the clock goes from 02:00 to
// 03:00 is the moment 03:30 names afterwards); a doubled time is the first of its two moments.
// Plain C++20.
#pragma once

#include <cstdint>
#include <optional>

namespace mapi {

// The UTC moment of a wall-clock time, both in milliseconds since 1970-01-01 00:00; none when
// the platform cannot say what the offset is.
std::optional<int64_t> LocalMsToUtcMs(int64_t localMs);

// What the local clock is ahead of UTC at a moment (seconds since 1970), in seconds.
std::optional<int32_t> UtcOffsetAt(int64_t utcSeconds);

// An OLE date of local wall-clock time as the OLE date of its UTC moment; none outside the range
// OLE dates convert in.
std::optional<double> LocalOleDateToUtc(double oleDate);

}  // namespace mapi

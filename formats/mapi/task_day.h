// A task's start and due dates are days of the user's calendar, not moments. The task set's date
// (0x8104, 0x8105) is midnight of the local day with that day's date and time in its UTC fields,
// whatever the zone; the common set's (0x8516, 0x8517) is the moment that local midnight falls
// on, in UTC. So a task due on 31 March shows as due on 31 March east and west of UTC alike.
// Plain C++20.
#pragma once

#include <cstdint>
#include <optional>

namespace mapi {

// Both in milliseconds since 1970-01-01 00:00.
struct TaskDay {
  int64_t dayMs;     // midnight of the local day, read as if it were UTC
  int64_t momentMs;  // the UTC moment of that midnight
};

// The day a local wall-clock time (as the clock shows it, read without a zone) falls on; none when
// the platform cannot say what the offset is.
std::optional<TaskDay> TaskDayOfWallClock(int64_t wallClockMs);

// The local day a UTC moment falls on.
std::optional<TaskDay> TaskDayOfMoment(int64_t utcMs);

}  // namespace mapi

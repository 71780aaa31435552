/*
 * Floors a wall-clock time to its local midnight and asks the platform zone which UTC moment that
 * midnight is; a UTC moment is first moved onto the wall clock by its offset.
 */
#include "formats/mapi/task_day.h"

#include "formats/mapi/local_time.h"
#include "formats/mapi/time.h"

namespace mapi {
namespace {

constexpr int64_t kDayMs = int64_t{86400} * 1000;

}  // namespace

std::optional<TaskDay> TaskDayOfWallClock(int64_t wallClockMs) {
  // FloorDiv keeps pre-1970 times in their own day: -1 ms gives -86400000, not 0.
  const int64_t dayMs = FloorDiv(wallClockMs, kDayMs) * kDayMs;
  const std::optional<int64_t> momentMs = LocalMsToUtcMs(dayMs);
  if (!momentMs) return std::nullopt;
  return TaskDay{dayMs, *momentMs};
}

std::optional<TaskDay> TaskDayOfMoment(int64_t utcMs) {
  const std::optional<int32_t> offset = UtcOffsetAt(FloorDiv(utcMs, 1000));
  if (!offset) return std::nullopt;
  return TaskDayOfWallClock(utcMs + int64_t{*offset} * 1000);
}

}  // namespace mapi

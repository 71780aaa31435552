/*
 * Turns both OLE dates into Unix milliseconds so that dates before 1899-12-30 subtract as moments.
 */
#include "formats/mapi/reminder.h"

#include <algorithm>
#include <limits>

#include "formats/mapi/time.h"

namespace mapi {

std::optional<int32_t> ReminderMinutes(double startOleDate, double alarmOleDate) {
  const std::optional<int64_t> startMs = OleDateToUnixMs(startOleDate);
  const std::optional<int64_t> alarmMs = OleDateToUnixMs(alarmOleDate);
  if (!startMs || !alarmMs) return std::nullopt;
  constexpr int64_t kMsPerMinute = 60'000;
  // Adding half a minute before flooring rounds to the nearest minute: 14 min 30 s gives 15, and
  // -30 s gives 0.
  const int64_t minutes = FloorDiv(*startMs - *alarmMs + kMsPerMinute / 2, kMsPerMinute);
  return static_cast<int32_t>(std::clamp<int64_t>(minutes, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace mapi

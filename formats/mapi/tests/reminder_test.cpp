#include "formats/mapi/reminder.h"

#include <gtest/gtest.h>

#include "common/testing/calendar_seconds.h"
#include "formats/mapi/time.h"

namespace mapi {
namespace {

double Ole(int year, int month, int day, int hour, int minute) {
  return UnixMsToOleDate(common::testing::UtcSeconds(year, month, day, hour, minute) * 1000);
}

// Before 1899-12-30 a date's fraction counts forwards from its day's midnight while the day counts
// backwards: the raw values of 09:00 and 08:45 there lie the other way round.
TEST(ReminderMinutes, CountsBetweenTheMomentsTheDatesName) {
  const struct {
    const char* name;
    double start, alarm;
    std::optional<int32_t> minutes;
  } cases[] = {
      {"in 2025", Ole(2025, 4, 2, 9, 0), Ole(2025, 4, 2, 8, 45), 15},
      {"in 1601", Ole(1601, 3, 5, 9, 0), Ole(1601, 3, 5, 8, 45), 15},
      {"in 1899, the day before the dates' zero", Ole(1899, 12, 29, 9, 0), Ole(1899, 12, 29, 8, 45), 15},
      {"across the dates' zero", Ole(1899, 12, 30, 0, 10), Ole(1899, 12, 29, 23, 50), 20},
      {"a day before, in 1750", Ole(1750, 6, 2, 9, 0), Ole(1750, 6, 1, 9, 0), 1440},
      {"an alarm after the start", Ole(1601, 3, 5, 9, 0), Ole(1601, 3, 5, 9, 30), 0},
      {"a start before any moment", -700000.0, Ole(2025, 4, 2, 8, 45), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReminderMinutes(c.start, c.alarm), c.minutes);
  }
}

}  // namespace
}  // namespace mapi

/*
 * Runs TaskDayOfWallClock and TaskDayOfMoment under zones set by ScopedTimeZone and compares the
 * printed day and moment with expected text, across zones east and west of UTC, a half-hour
 * offset, a day with a change of offset and a date before 1970.
 */
#include "formats/mapi/task_day.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "common/testing/calendar_seconds.h"
#include "common/testing/scoped_time_zone.h"

namespace mapi {
namespace {

using common::testing::ScopedTimeZone;

// Milliseconds since 1970 of a calendar date and time, read without a zone.
int64_t Ms(int year, int month, int day, int hour = 0, int minute = 0) {
  // The calendar fields are read as UTC, the same zoneless reading TaskDayOfWallClock expects of
  // its input.
  return common::testing::UtcSeconds(year, month, day, hour, minute) * 1000;
}

std::string Text(int64_t ms) {
  // Steps back one second when the milliseconds are negative, so a pre-1970 time floors to its
  // second: -1500 ms gives -2 s, not -1.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%MZ", &fields);
  return text;
}

std::string Text(std::optional<TaskDay> day) {
  return day ? "day " + Text(day->dayMs) + ", moment " + Text(day->momentMs) : "none";
}

struct Case {
  const char* zone;
  int64_t given;
  const char* expected;
};

// The day keeps the local date whatever the zone; the moment is where that local midnight lies.
TEST(TaskDay, AWallClockTimeGivesItsLocalDayAndWhereItsMidnightFalls) {
  // Berlin's 31 March midnight already has summer time's +2, Adelaide's +10:30 and New York's -4;
  // on 2 November New York's midnight still has the -4 from before that morning's change, though
  // 22:00 has -5.
  const Case cases[] = {
      {"Europe/Berlin", Ms(2025, 3, 31), "day 2025-03-31 00:00Z, moment 2025-03-30 22:00Z"},
      {"Europe/Berlin", Ms(2025, 1, 15, 23, 59), "day 2025-01-15 00:00Z, moment 2025-01-14 23:00Z"},
      {"Australia/Adelaide", Ms(2025, 3, 31, 9, 30), "day 2025-03-31 00:00Z, moment 2025-03-30 13:30Z"},
      {"America/New_York", Ms(2025, 3, 31), "day 2025-03-31 00:00Z, moment 2025-03-31 04:00Z"},
      {"America/New_York", Ms(2025, 11, 2, 22, 0), "day 2025-11-02 00:00Z, moment 2025-11-02 04:00Z"},
      {"UTC", Ms(2025, 3, 31, 12, 0), "day 2025-03-31 00:00Z, moment 2025-03-31 00:00Z"},
      // Before 1970 the day still begins at its own midnight, not the next one.
      {"America/New_York", Ms(1899, 12, 29, 6, 0), "day 1899-12-29 00:00Z, moment 1899-12-29 05:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + Text(c.given));
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(Text(TaskDayOfWallClock(c.given)), c.expected);
  }
}

TEST(TaskDay, AMomentGivesTheLocalDayItFallsOn) {
  // 23:30 UTC on the 30th is already the 31st in Berlin (+2) and Adelaide (+10:30), but still the
  // 30th in New York (-4) and in UTC.
  const int64_t lateOn30th = Ms(2025, 3, 30, 23, 30);
  const Case cases[] = {
      {"Europe/Berlin", lateOn30th, "day 2025-03-31 00:00Z, moment 2025-03-30 22:00Z"},
      {"Australia/Adelaide", lateOn30th, "day 2025-03-31 00:00Z, moment 2025-03-30 13:30Z"},
      {"America/New_York", lateOn30th, "day 2025-03-30 00:00Z, moment 2025-03-30 04:00Z"},
      {"UTC", lateOn30th, "day 2025-03-30 00:00Z, moment 2025-03-30 00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(Text(TaskDayOfMoment(c.given)), c.expected);
  }
}

}  // namespace
}  // namespace mapi

#include "formats/mapi/local_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/testing/calendar_seconds.h"
#include "common/testing/scoped_time_zone.h"
#include "formats/mapi/time.h"

namespace mapi {
namespace {

using common::testing::ScopedTimeZone;

constexpr int64_t kHourMs = 3600000;

// Milliseconds since 1970 of a calendar date and time, read without a zone.
int64_t Ms(int year, int month, int day, int hour, int minute, int second = 0) {
  return common::testing::UtcSeconds(year, month, day, hour, minute, second) * 1000;
}

std::string Text(std::optional<int64_t> ms) {
  if (!ms) return "none";
  const std::time_t seconds = static_cast<std::time_t>(*ms / 1000);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &fields);
  return text;
}

// A local date and time in a zone, and the UTC it stands for.
struct ZoneCase {
  const char* zone;
  int64_t local;
  const char* utc;
};

template <size_t N>
void ExpectEachInUtc(const ZoneCase (&cases)[N]) {
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + Text(c.local));
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(Text(LocalMsToUtcMs(c.local)), c.utc);
  }
}

TEST(LocalTime, EachDateTakesTheOffsetOfItsOwnDay) {
  const ZoneCase cases[] = {
      {"Europe/Berlin", Ms(2025, 3, 10, 9, 16), "2025-03-10 08:16:00Z"},
      {"Europe/Berlin", Ms(2025, 7, 1, 12, 0), "2025-07-01 10:00:00Z"},
      {"Europe/Berlin", Ms(2100, 7, 1, 12, 0), "2100-07-01 10:00:00Z"},
      // Before the zone kept standard time: the local mean time of the city.
      {"Europe/Berlin", Ms(1850, 12, 29, 6, 0), "1850-12-29 05:06:32Z"},
      {"America/New_York", Ms(2025, 3, 10, 9, 16), "2025-03-10 13:16:00Z"},
      {"America/New_York", Ms(2025, 1, 10, 9, 16), "2025-01-10 14:16:00Z"},
      {"Australia/Adelaide", Ms(2025, 3, 10, 9, 16), "2025-03-09 22:46:00Z"},
      {"Australia/Adelaide", Ms(2025, 7, 1, 12, 0), "2025-07-01 02:30:00Z"},
      {"Asia/Kolkata", Ms(2025, 3, 10, 9, 16), "2025-03-10 03:46:00Z"},
      {"XST-2", Ms(1899, 12, 29, 6, 0), "1899-12-29 04:00:00Z"},
      {"UTC", Ms(2025, 3, 10, 9, 16, 30), "2025-03-10 09:16:30Z"},
  };
  ExpectEachInUtc(cases);
}

// The hour a change of offset skips is read with the offset before the change; the hour it
// shows twice is its first pass.
TEST(LocalTime, SkippedAndDoubledHoursHaveOneAnswer) {
  const ZoneCase cases[] = {
      {"Europe/Berlin", Ms(2024, 3, 31, 1, 59), "2024-03-31 00:59:00Z"},
      {"Europe/Berlin", Ms(2024, 3, 31, 2, 30), "2024-03-31 01:30:00Z"},  // skipped: as 03:30
      {"Europe/Berlin", Ms(2024, 3, 31, 3, 30), "2024-03-31 01:30:00Z"},
      {"Europe/Berlin", Ms(2024, 10, 27, 2, 30), "2024-10-27 00:30:00Z"},  // doubled: the first
      {"Europe/Berlin", Ms(2024, 10, 27, 3, 0), "2024-10-27 02:00:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Ms(2024, 3, 31, 2, 30), "2024-03-31 01:30:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Ms(2024, 10, 27, 2, 30), "2024-10-27 00:30:00Z"},
      {"America/New_York", Ms(2025, 3, 9, 2, 30), "2025-03-09 07:30:00Z"},
      {"America/New_York", Ms(2025, 11, 2, 1, 30), "2025-11-02 05:30:00Z"},
      {"Australia/Adelaide", Ms(2025, 4, 6, 2, 30), "2025-04-05 16:00:00Z"},
      {"Australia/Adelaide", Ms(2025, 10, 5, 2, 30), "2025-10-04 17:00:00Z"},
  };
  ExpectEachInUtc(cases);
}

// Every moment of a year, read on the local clock and converted back, gives that moment, or in
// a doubled hour the first moment the clock showed the same.
TEST(LocalTime, ClockReadingsGoBackToTheirMoment) {
  for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Adelaide", "Asia/Kolkata"}) {
    SCOPED_TRACE(name);
    ScopedTimeZone zone(name);
    int misses = 0;
    for (int64_t utc = Ms(2024, 1, 1, 0, 0); utc < Ms(2025, 1, 1, 0, 0) && misses < 5; utc += kHourMs / 4) {
      const int64_t local = utc + int64_t{*UtcOffsetAt(utc / 1000)} * 1000;
      const std::optional<int64_t> back = LocalMsToUtcMs(local);
      const bool found = back && (*back == utc || (*back == utc - kHourMs && *back + int64_t{*UtcOffsetAt(*back / 1000)} * 1000 == local));
      if (!found) {
        ++misses;
        ADD_FAILURE() << Text(utc) << " read as " << Text(local) << " went back to " << Text(back);
      }
    }
  }
}

TEST(LocalTime, OleDatesConvertInTheirRange) {
  ScopedTimeZone zone("XST-2");
  const std::optional<double> utc = LocalOleDateToUtc(45000.5);
  ASSERT_TRUE(utc);
  EXPECT_NEAR(*utc, 45000.5 - 2.0 / 24, 1e-9);
  EXPECT_NEAR(*LocalOleDateToUtc(-1.25), -1.0 - 4.0 / 24, 1e-9);
  for (double outside : {1e9, -1e9, std::nan("")}) EXPECT_FALSE(LocalOleDateToUtc(outside)) << outside;
}

}  // namespace
}  // namespace mapi

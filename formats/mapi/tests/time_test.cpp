/*
 * Checks conversions among OLE dates, FILETIMEs and Unix seconds and milliseconds: round trips,
 * the split of whole days and time of day around 1899-12-30, the 0100-01-01 to 9999-12-31 range
 * outside which OLE dates give no value, and 64-bit extremes that must neither overflow nor wrap.
 */
#include "formats/mapi/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mapi {
namespace {

TEST(Time, OleDatesAndFiletimesAgree) {
  // 25569 is the OLE date of 1970-01-01, so for dates at or after the zero, d maps to (d - 25569)
  // * 86400 seconds: 45000.25 gives 19431 days plus 21600 s.
  struct Case {
    double ole;
    int64_t unixSeconds;
  } cases[] = {
      {25569.0, 0},                    // 1970-01-01
      {25569.5, 43200},                // noon
      {45000.25, (45000 - 25569) * 86400LL + 21600},
      {0.0, -2209161600LL},            // 1899-12-30
      {-1.25, -2209161600LL - 86400 + 21600},  // 1899-12-29 06:00
  };
  for (const auto& c : cases) {
    auto ft = OleDateToFiletime(c.ole);
    ASSERT_TRUE(ft) << c.ole;
    EXPECT_EQ(FiletimeToUnixSeconds(*ft), c.unixSeconds) << c.ole;
    EXPECT_DOUBLE_EQ(FiletimeToOleDate(*ft), c.ole);
  }
}

// Around 1899-12-30 the whole days count away from the epoch while the time of day counts
// forwards from midnight of the day named.
TEST(Time, OleDatesAcrossTheEpochNameTheDayAndTheTimeWithin) {
  // For -1.25 the integer part -1 names 1899-12-29 and .25 counts six hours forward from its
  // midnight, giving 06:00 where plain arithmetic would give 18:00 of the 28th.
  struct Case {
    double ole;
    int64_t unixMs;
    const char* moment;
  } cases[] = {
      {0.0, -2209161600000LL, "1899-12-30 00:00"},
      {-1.25, -2209226400000LL, "1899-12-29 06:00"},
      {1.75, -2209010400000LL, "1899-12-31 18:00"},
      {-2.0 - 86399.0 / 86400.0, -2209248001000LL, "1899-12-28 23:59:59"},
      {-657434.0, -59011459200000LL, "0100-01-01 00:00"},
      {2958465.0 + 86399.0 / 86400.0, 253402300799000LL, "9999-12-31 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    EXPECT_EQ(OleDateToUnixMs(c.ole), c.unixMs);
    EXPECT_EQ(OleDateToUnixSeconds(c.ole), c.unixMs / 1000);
    EXPECT_DOUBLE_EQ(UnixMsToOleDate(c.unixMs), c.ole);
    // Multiplying milliseconds by 10000 gives 100 ns FILETIME units counted from the Unix epoch.
    EXPECT_DOUBLE_EQ(FiletimeToOleDate(kUnixEpochFiletime + c.unixMs * 10000), c.ole);
  }
}

TEST(Time, OleDatesOutsideThePlatformRangeHaveNoMoment) {
  // -657435 and 2958466 each lie one day outside the range whose ends the previous test converts.
  for (double ole : {-657435.0, 2958466.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(OleDateToUnixMs(ole)) << ole;
    EXPECT_FALSE(OleDateToUnixSeconds(ole)) << ole;
  }
}

TEST(Time, OleDatesOutsideThePlatformRangeHaveNoFiletime) {
  EXPECT_FALSE(OleDateToFiletime(3000000.0));
  EXPECT_FALSE(OleDateToFiletime(-700000.0));
  EXPECT_FALSE(OleDateToFiletime(std::nan("")));
}

// Times come from files and parsers: no value may overflow, and a moment no FILETIME holds has none.
TEST(Time, ExtremeCountsNeitherOverflowNorWrap) {
  // -11644473601 is one second before 1601-01-01, the FILETIME zero checked next.
  for (int64_t seconds : {INT64_MAX, INT64_MIN, int64_t{161449983856800}, int64_t{-11644473601}})
    EXPECT_FALSE(UnixSecondsToFiletime(seconds)) << seconds;
  EXPECT_EQ(UnixSecondsToFiletime(-11644473600), 0);  // 1601-01-01
  // Division floors: INT64_MIN is not a multiple of 10000000, so the result is one second below
  // truncation, less the 11644473600 s from 1601 to 1970.
  EXPECT_EQ(FiletimeToUnixSeconds(INT64_MIN), INT64_MIN / 10000000 - 1 - 11644473600);
  EXPECT_EQ(FiletimeToUnixSeconds(INT64_MAX), INT64_MAX / 10000000 - 11644473600);
  for (int64_t value : {INT64_MIN, INT64_MAX}) {
    EXPECT_TRUE(std::isfinite(FiletimeToOleDate(value)));
    EXPECT_TRUE(std::isfinite(UnixMsToOleDate(value)));
  }
}

}  // namespace
}  // namespace mapi

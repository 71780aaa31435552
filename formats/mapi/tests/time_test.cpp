#include "formats/mapi/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mapi {
namespace {

TEST(Time, OleDatesAndFiletimesAgree) {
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

TEST(Time, OleDatesOutsideThePlatformRangeHaveNoFiletime) {
  EXPECT_FALSE(OleDateToFiletime(3000000.0));
  EXPECT_FALSE(OleDateToFiletime(-700000.0));
  EXPECT_FALSE(OleDateToFiletime(std::nan("")));
}

}  // namespace
}  // namespace mapi

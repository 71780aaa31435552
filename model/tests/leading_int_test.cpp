/*
 * Checks that LeadingInt skips leading white space, takes one sign and the digits right after it,
 * and stops at the first non-digit. No digit gives 0, and values beyond int clamp, so 2147483648
 * gives 2147483647.
 */
#include "model/helpers/leading_int.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(LeadingInt, ReadsAsFarAsTheDigitsGoAndSaturates) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    QString text;
    int value;
  } cases[] = {
      {"1677", 1677},
      {" +1677abc", 1677},
      {"\t-12", -12},
      {"16 77", 16},
      {"abc", 0},
      {"", 0},
      {"+", 0},
      {"- 5", 0},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"99999999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-99999999999999999999999", kMin},
      {"\u00a0" "42", 42},  // any white space, not only ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingInt(c.text), c.value) << c.text.toStdString();
}

}  // namespace

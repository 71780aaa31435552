/*
 * Checks how an item's date becomes a folder name: FormatItemDateFolderName applies a percent
 * pattern to the record's OLE date, and FormatDatePattern formats a QDateTime the same way in any
 * locale. kTuesday adds 14:07:09 as a day fraction, 50829 of 86400 seconds, to day 45356.
 */
#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "model/item/item_info.h"
#include "operations/save/date_pattern.h"
#include "operations/save/item_date_folder_name.h"

namespace {

ST_GW_ITEM_INFO Dated(double date) {
  ST_GW_ITEM_INFO record;
  record.date = date;
  return record;
}

// 2024-03-05 14:07:09 (a Tuesday) as an OLE date.
const double kTuesday = 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

// The empty pattern falls back to a fixed layout with the abbreviated day, the month first and a
// 12-hour clock, so 14:07 reads 02:07 PM.
TEST(FormatItemDateFolderName, FormatsTheItemDateWithThePattern) {
  struct Case {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"%d-%m-%y", "05-03-24"},
      {"%d-%m-%Y", "05-03-2024"},
      {"%m-%d-%y", "03-05-24"},
      {"%m-%d-%Y", "03-05-2024"},
      {"%A, %B %d, %Y", "Tuesday, March 05, 2024"},
      {"%A, %B %d, %y", "Tuesday, March 05, 24"},
      {"", "Tue 03/05/2024 02:07 PM"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatItemDateFolderName(Dated(kTuesday), c.pattern), c.expected) << c.pattern;
}

// Each listed date, whether zero, 366, far off in either direction, NaN or infinite, gets the
// fixed folder name instead of a formatted one.
TEST(FormatItemDateFolderName, DatesOutsideUseTheUnknownFolder) {
  const double cases[] = {0.0,   1.0,     366.0,  -700000.0, 3e6, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
  for (double date : cases) EXPECT_EQ(FormatItemDateFolderName(Dated(date), "%d-%m-%Y"), "Unknown Date") << date;
  // 1901-01-01 is the first year that counts.
  EXPECT_EQ(FormatItemDateFolderName(Dated(367.0), "%d-%m-%Y"), "01-01-1901");
}

// %j is the day of the year, 365 on the last day of 2026; an empty pattern or an invalid date
// gives an empty string.
TEST(FormatDatePattern, ReadsTheSameInAnyLocale) {
  const QDateTime date(QDate(2026, 12, 31), QTime(23, 59, 58));
  EXPECT_EQ(FormatDatePattern(date, "%a %b %j %H:%M:%S %%"), "Thu Dec 365 23:59:58 %");
  EXPECT_EQ(FormatDatePattern(date, ""), "");
  EXPECT_EQ(FormatDatePattern(QDateTime(), "%Y"), "");
  // A pattern whose text passes the first buffer.
  EXPECT_EQ(FormatDatePattern(date, QString(300, u'x') + "%Y"), QString(300, u'x') + "2026");
}

}  // namespace

/*
 * Tests IsItemFiltered, which skips an item first by its kind against six type flags and then by
 * its OLE date against the date mode. Also tests the filter's defaults and ToOleDate, which counts
 * days from 30 December 1899 with the time of day as the fraction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/item/ole_date.h"
#include "operations/source/item_filter.h"

namespace {

// Type flags that a case turns off.
enum Off { kNone = 0, kMail = 1, kCalendar = 2, kContact = 4, kTask = 8, kNote = 16, kDocument = 32 };

// A midnight date, so d + 0.99 is late on 15 March 2024 and d + 1 is the next midnight.
const double kDay = ToOleDate(QDate(2024, 3, 15));

struct Case {
  const char* what;
  int off;
  bool dateFilter;
  int dateMode;
  double from, to;
  int kind;
  double date;
  bool filtered;
};

// Starts from a default filter and overwrites every field the case sets.
ST_ITEM_FILTER MakeFilter(const Case& c) {
  ST_ITEM_FILTER filter;
  filter.mail = !(c.off & kMail);
  filter.calendar = !(c.off & kCalendar);
  filter.contact = !(c.off & kContact);
  filter.task = !(c.off & kTask);
  filter.note = !(c.off & kNote);
  filter.document = !(c.off & kDocument);
  filter.dateFilter = c.dateFilter;
  filter.dateMode = c.dateMode;
  filter.from = c.from;
  filter.to = c.to;
  return filter;
}

TEST(IsItemFiltered, DecidesByTypeAndDate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double d = kDay;
  // The kinds follow from the expectations: 0 and 1 go with mail, 17 and 18 with contact, 11 and
  // 16 with note, and 10 with no flag. Between takes whole days from the from date through the end
  // of the to date. Before keeps its own day, After drops earlier times. Dates up to 366.5, 0, NaN
  // and 3.0e6 are never dropped by date, and a failed type check filters whatever the date.
  const Case cases[] = {
      {"everything taken", kNone, false, kDateAll, d, d, 0, d, false},
      {"mail off skips kind 0", kMail, false, kDateAll, d, d, 0, d, true},
      {"mail off skips kind 1", kMail, false, kDateAll, d, d, 1, d, true},
      {"mail off keeps a kind no flag governs", kMail, false, kDateAll, d, d, 10, d, false},
      {"mail off keeps calendar", kMail, false, kDateAll, d, d, 7, d, false},
      {"calendar off", kCalendar, false, kDateAll, d, d, 7, d, true},
      {"contact off skips contacts", kContact, false, kDateAll, d, d, 17, d, true},
      {"contact off skips lists", kContact, false, kDateAll, d, d, 18, d, true},
      {"task off", kTask, false, kDateAll, d, d, 14, d, true},
      {"note off skips sticky notes", kNote, false, kDateAll, d, d, 11, d, true},
      {"note off skips notes", kNote, false, kDateAll, d, d, 16, d, true},
      {"document off", kDocument, false, kDateAll, d, d, 8, d, true},
      {"document off keeps mail", kDocument, false, kDateAll, d, d, 1, d, false},
      // "Last 7 days" is Between today - 7 and today: eight calendar days.
      {"last 7 days: first day, late", kNone, true, kDateBetween, d - 7, d, 1, d - 7 + 0.99, false},
      {"last 7 days: the day before", kNone, true, kDateBetween, d - 7, d, 1, d - 8 + 0.99, true},
      {"last 7 days: today, evening", kNone, true, kDateBetween, d - 7, d, 1, d + 0.9, false},
      {"last 7 days: tomorrow", kNone, true, kDateBetween, d - 7, d, 1, d + 1, true},
      {"equal: same day, any time", kNone, true, kDateEqual, d, d, 1, d + 0.75, false},
      {"equal: day before", kNone, true, kDateEqual, d, d, 1, d - 0.01, true},
      {"equal: day after", kNone, true, kDateEqual, d, d, 1, d + 1.2, true},
      {"before: the day itself", kNone, true, kDateBefore, d, d, 1, d + 0.99, false},
      {"before: day after", kNone, true, kDateBefore, d, d, 1, d + 1, true},
      {"before: long before", kNone, true, kDateBefore, d, d, 1, d - 400, false},
      {"after: the day itself", kNone, true, kDateAfter, d, d, 1, d, false},
      {"after: day before", kNone, true, kDateAfter, d, d, 1, d - 0.5, true},
      {"unknown mode compares as before", kNone, true, 9, d, d, 1, d + 1, true},
      {"date filter off ignores the mode", kNone, false, kDateEqual, d, d, 1, d + 5, false},
      {"mode All ignores the date", kMail, true, kDateAll, d, d, 7, d + 5, false},
      {"last day of 1900 passes", kNone, true, kDateEqual, d, d, 1, 366.5, false},
      {"first day of 1901 is tested", kNone, true, kDateEqual, d, d, 1, 367.0, true},
      {"no date passes", kNone, true, kDateEqual, d, d, 1, 0.0, false},
      {"NaN passes", kNone, true, kDateEqual, d, d, 1, nan, false},
      {"beyond 9999 passes", kNone, true, kDateEqual, d, d, 1, 3.0e6, false},
      {"type passes, date fails", kMail, true, kDateEqual, d, d, 7, d + 3, true},
      {"type fails before the date counts", kMail, true, kDateEqual, d, d, 0, d, true},
  };
  for (const Case& c : cases) {
    const ST_ITEM_FILTER filter = MakeFilter(c);
    EXPECT_EQ(IsItemFiltered(&filter, c.kind, QStringLiteral("sender"), c.date), c.filtered) << c.what;
  }
  // A null filter filters nothing.
  EXPECT_FALSE(IsItemFiltered(nullptr, 0, QString(), d));
}

TEST(ItemFilter, StartsTakingEverythingAtTheCurrentTime) {
  // Two clock reads around the constructor show that from is set to the current time, not to
  // midnight.
  const double before = ToOleDate(QDateTime::currentDateTime());
  const ST_ITEM_FILTER filter;
  const double after = ToOleDate(QDateTime::currentDateTime());
  EXPECT_FALSE(filter.dateFilter);
  EXPECT_EQ(filter.dateMode, kDateAll);
  EXPECT_GE(filter.from, before);
  EXPECT_LE(filter.from, after);
  EXPECT_EQ(filter.to, filter.from);
  EXPECT_TRUE(filter.mail && filter.calendar && filter.contact && filter.task && filter.note && filter.document);
}

TEST(ToOleDate, CountsDaysFromTheEpochWithTheTimeAsFraction) {
  // 1900 counts 365 days, so 1 January 1901 is 367. Before the epoch the fraction still counts
  // forward within the day: 06:00 on 29 December gives -1.25, not -0.75.
  EXPECT_EQ(ToOleDate(QDate(1899, 12, 30)), 0.0);
  EXPECT_EQ(ToOleDate(QDate(1901, 1, 1)), 367.0);
  EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
  EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

}  // namespace

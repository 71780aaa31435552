// The date text of an item: which date wins and how it is written.
#include <gtest/gtest.h>

#include "app/preview/item_date_text.h"
#include "model/item/property_set.h"

namespace {

// When 0x3007 and 0x0E06 are both set, the 0x0E06 value 42006.5 wins and shows as Fri 01/02/2015
// 12:00 PM. Day serial 10.0 lands in 1900 and counts as unknown. A non-empty format replaces the
// default text form.
TEST(GetItemDateTextTest, TakesTheFirstKnownDate) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, double>> dates;
    QString format;
    QString expected;
  };
  const Case cases[] = {
      {"delivery before creation", {{0x3007, 42005.0}, {0x0E06, 42006.5}}, "", "Fri 01/02/2015 12:00 PM"},
      {"only the last change", {{0x3008, 42005.25}}, "", "Thu 01/01/2015 06:00 AM"},
      {"none", {}, "", "Unknown Date"},
      {"year 1900", {{0x0E06, 10.0}}, "", "Unknown Date"},
      {"own format", {{0x0039, 42005.0}}, "%Y-%m-%d", "2015-01-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQvGWPropertySet set;
    for (auto [tag, date] : c.dates) set.AddDateProperty(tag, "Date", 0, {}, {}, date);
    // The text starts as "stale", so the check below proves that every outcome overwrites the
    // out-parameter, including "Unknown Date".
    QString text = "stale";
    EXPECT_EQ(GetItemDateText(&set, text, c.format), c.expected);
    EXPECT_EQ(text, c.expected);
  }
  // A null property set also yields "Unknown Date".
  QString text;
  EXPECT_EQ(GetItemDateText(nullptr, text, {}), "Unknown Date");
}

}  // namespace

#include "common/shown_value.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownValueTest, ShortValuesStayWholeAndLongOnesKeepTheirStartAndEnd) {
  EXPECT_EQ(ShownValue(QString()), QString());
  const QString limit(kShownValueLength, u'x');
  EXPECT_EQ(ShownValue(limit), limit);

  const QString path = QString(1000, u'a') + QStringLiteral("/report.pdf");
  const QString shown = ShownValue(path);
  EXPECT_EQ(shown.size(), kShownValueLength);
  EXPECT_TRUE(shown.startsWith(QString(100, u'a'))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("a...a"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("a/report.pdf"))) << shown.toStdString();

  const QString huge(50'000'000, u's');
  EXPECT_EQ(ShownValue(huge).size(), kShownValueLength);
}

// Emoji are two UTF-16 units each: wherever the cut falls, none is left in halves.
TEST(ShownValueTest, NeverSplitsACharacterOfTwoUnits) {
  for (int shift = 0; shift < 2; ++shift) {
    QString value = QString(shift, u'x');
    while (value.size() < 3 * kShownValueLength) value += QString::fromUtf8("\xF0\x9F\x8C\x8A");
    const QString shown = ShownValue(value);
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (shown.at(i).isHighSurrogate()) {
        ASSERT_LT(i + 1, shown.size());
        EXPECT_TRUE(shown.at(i + 1).isLowSurrogate()) << "shift " << shift << " at " << i;
        ++i;
      } else {
        EXPECT_FALSE(shown.at(i).isLowSurrogate()) << "shift " << shift << " at " << i;
      }
    }
    EXPECT_LE(shown.size(), kShownValueLength + 1);
  }
}

// Every control character, C0, DEL and C1, and every mark that turns or breaks the text shows as
// its code; what is printable stays as it is.
TEST(ShownValueTest, ControlCharactersAreEscaped) {
  const struct {
    QString text;
    QString escaped;
  } cases[] = {
      {QStringLiteral("\x1b[31mred"), QStringLiteral("\\x1b[31mred")},
      {QStringLiteral("a\tb\x07\x7f"), QStringLiteral("a\\x09b\\x07\\x7f")},
      {QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("\\x9b2J")},
      {QString(QChar(0)), QStringLiteral("\\x00")},
      {QStringLiteral("Gr\u00fc\u00dfe \u2014 \\x1b"), QStringLiteral("Gr\u00fc\u00dfe \u2014 \\x1b")},
      // Direction marks and line or paragraph separators; a joiner or a soft hyphen stays.
      {QStringLiteral("Invoice \u202eexe.pdf"), QStringLiteral("Invoice \\u202eexe.pdf")},
      {QStringLiteral("one\u2028two\u2029three"), QStringLiteral("one\\u2028two\\u2029three")},
      {QStringLiteral("\u2066a\u2069\u200f"), QStringLiteral("\\u2066a\\u2069\\u200f")},
      {QStringLiteral("a\u200db\u00adc"), QStringLiteral("a\u200db\u00adc")},
  };
  for (const auto& c : cases) EXPECT_EQ(WithControlsEscaped(c.text), c.escaped) << c.escaped.toStdString();
}

}  // namespace

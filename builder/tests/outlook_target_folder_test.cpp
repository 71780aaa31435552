/*
 * Checks how GetOutlookCreateErrorText turns a COM failure into one shown line: line breaks
 * dropped without a space, trailing periods folded into one, then the install hint appended, and
 * long messages cut.
 */
#include "builder/outlook_target_folder.h"

#include <gtest/gtest.h>

TEST(GetOutlookCreateErrorText, OneLineWithOnePeriodThenTheHint) {
  struct Case {
    QString message;
    QString expected;
  };
  const Case cases[] = {
      {QStringLiteral("Class not registered.\r\n"), QStringLiteral("Class not registered. Please Verify outlook installed or not")},
      {QStringLiteral("Line one\nline two..."), QStringLiteral("Line oneline two. Please Verify outlook installed or not")},
      {QString(), QStringLiteral(". Please Verify outlook installed or not")},
  };
  for (const Case& c : cases) {
    com::OleException exception(com::status::kClassNotRegistered, c.message);
    EXPECT_EQ(GetOutlookCreateErrorText(exception), c.expected) << c.message.toStdString();
  }
}

TEST(GetOutlookCreateErrorText, LongMessagesAreCutTo500Characters) {
  com::OleException exception(com::status::kFail, QString(800, QLatin1Char('x')));
  const QString text = GetOutlookCreateErrorText(exception);
  EXPECT_TRUE(text.startsWith(QString(499, QLatin1Char('x'))));
  // The message part keeps at most 500 characters; the 40 covers the period and the hint after it.
  EXPECT_LE(text.size(), 500 + 40);
}

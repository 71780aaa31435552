/*
 * Checks the error-text helpers. A description is cut to 499 units and at its first NUL, the
 * exception is marked consumed, a null exception gives empty text, and an OleException gives its
 * status table text.
 */
#include "platform/com/error_text.h"

#include <gtest/gtest.h>

namespace com {
namespace {

TEST(ErrorText, CutsToTheBufferAndAtTheFirstNul) {
  struct Case {
    QString description;
    QString expected;
  } cases[] = {
      {QString(600, u'x'), QString(499, u'x')},
      {QString(499, u'y'), QString(499, u'y')},
      {QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def"), QStringLiteral("abc")},
      {QString(), QString()},
  };
  // A 600-unit text comes back as 499 units, one of exactly 499 is kept whole, and abc, NUL, def
  // stops at abc.
  for (const auto& c : cases) {
    DispatchException e(c.description);
    EXPECT_EQ(GetDispatchExceptionText(&e), c.expected);
    EXPECT_TRUE(e.consumed());
  }
}

TEST(ErrorText, NoExceptionGivesEmptyText) {
  EXPECT_TRUE(GetDispatchExceptionText(nullptr).isEmpty());
  EXPECT_TRUE(GetExceptionMessage(nullptr).isEmpty());
}

TEST(ErrorText, OleExceptionsGiveTheSystemText) {
  OleException e(status::kTypeMismatch);
  EXPECT_EQ(GetExceptionMessage(&e), "Type mismatch.\r\n");
  Exception other;
  EXPECT_TRUE(GetExceptionMessage(&other).isEmpty());
}

}  // namespace
}  // namespace com

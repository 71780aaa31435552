/*
 * Checks the text helpers used to build file names: RemoveInvalidFileNameChars and its dot-keeping
 * variant, CountSubstring, CutToUtf8Bytes and NewGuidString. Each test feeds inputs through one
 * helper and compares the output with the expected value, with the input text streamed on failure.
 */
#include "model/helpers/file_names.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "model/helpers/guid_text.h"

namespace {

TEST(RemoveInvalidFileNameChars, CleansAsTheNamesAlwaysWere) {
  // Outside the basic plane this is a surrogate pair in UTF-16, so removal must act on whole code
  // points, not single code units.
  const QString tagSpace = QString::fromUcs4(U"\U000E0020");  // a format character beyond the basic plane
  struct Case {
    QString text;
    QString expected;
  } cases[] = {
      {u" Re: Meeting? <today> "_qs, u"Re Meeting today"_qs},
      {u"a\tb"_qs, u"ab"_qs},
      {u"..."_qs, u"..."_qs},
      {u"*/?<>\"|:\\"_qs, u""_qs},
      {u"line\r\nbreak"_qs, u"linebreak"_qs},
      {u"bell\u0007 and \u001f"_qs, u"bell and "_qs},  // control characters go after the trim
      {u"  inner  blanks  "_qs, u"inner  blanks"_qs},
      {u".hidden."_qs, u".hidden."_qs},
      {u"R\u00e9sum\u00e9 \u65e5\u672c"_qs, u"R\u00e9sum\u00e9 \u65e5\u672c"_qs},
      {u"."_qs, u"_"_qs},
      {u".."_qs, u"_"_qs},
      {u" .. "_qs, u"_"_qs},
      {u"./."_qs, u"_"_qs},
      {u".\\."_qs, u"_"_qs},
      {u""_qs, u""_qs},
      // Invisible format characters (bidi controls among them) and DEL go, before the trim.
      {u"\u202Egnp.exe"_qs, u"gnp.exe"_qs},
      {u"photo\u202E\u202Dgnp.exe"_qs, u"photognp.exe"_qs},
      {u"a\u200Eb\u200Fc"_qs, u"abc"_qs},
      {u"\u202Aa\u202Bb\u202Cc"_qs, u"abc"_qs},
      {u"\u2066a\u2067b\u2068c\u2069"_qs, u"abc"_qs},
      {u"zero\u200Bwidth\u200D\uFEFF\u00AD"_qs, u"zerowidth"_qs},
      {u"del\u007Fete"_qs, u"delete"_qs},
      {u"c1\u009b31m \u0085next\u0080\u009f"_qs, u"c131m next"_qs},  // C1 controls as C0 ones
      {u"\u202E Report \u2069"_qs, u"Report"_qs},  // removed before the trim
      {u"\u200F..\u200E"_qs, u"_"_qs},
      {u"tag"_qs + tagSpace + u"ged"_qs, u"tagged"_qs},
      {u"\u00A9 \u05D0\u05D1 \u0627"_qs, u"\u00A9 \u05D0\u05D1 \u0627"_qs},  // right-to-left letters stay
      {QString::fromUcs4(U"smile\U0001F600"), QString::fromUcs4(U"smile\U0001F600")},
  };
  // The rows fix the order of the steps. Format characters and DEL go before the trim, and other
  // control characters go after it, which is why "bell and " keeps its trailing blank. A result of
  // exactly one or two dots becomes an underscore, while three dots or ".hidden." stay.
  for (const auto& c : cases) EXPECT_EQ(RemoveInvalidFileNameChars(c.text), c.expected) << c.text.toStdString();
}

TEST(RemoveInvalidFileNameChars, ExtensionsKeepTheirDots) {
  // The KeepDots variant leaves ".." as it is but still trims outer blanks and removes the colon,
  // giving ".txt" for an extension.
  EXPECT_EQ(RemoveInvalidFileNameCharsKeepDots(u".."_qs), u".."_qs);
  EXPECT_EQ(RemoveInvalidFileNameCharsKeepDots(u" .t:xt "_qs), u".txt"_qs);
}

TEST(CountSubstring, CountsNonOverlappingOccurrences) {
  struct Case {
    QString text;
    QString part;
    int expected;
  } cases[] = {
      {u"a<<GWTAG>>b<<GWTAG>>c"_qs, u"<<GWTAG>>"_qs, 2},
      {u"aaa"_qs, u"aa"_qs, 1},
      {u"aaaa"_qs, u"aa"_qs, 2},
      {u"ABC"_qs, u"b"_qs, 0},
      {u""_qs, u"a"_qs, 0},
      {u"abc"_qs, u""_qs, 0},
      {u"<<GWTAG>>"_qs, u"<<GWTAG>>"_qs, 1},
  };
  // Counting resumes after each match, so "aaa" holds "aa" once. It is case-sensitive, and an
  // empty part counts 0.
  for (const auto& c : cases) EXPECT_EQ(CountSubstring(c.text, c.part), c.expected) << c.text.toStdString();
}

TEST(CutToUtf8Bytes, NeverSplitsACharacter) {
  QString text = u"ab\u00e9\u65e5"_qs + QString::fromUcs4(U"\U0001F600");  // 1+1+2+3+4 bytes
  EXPECT_EQ(CutToUtf8Bytes(text, 100), text);
  // A cut at 3 bytes would split the two bytes of é, so it stops after "ab".
  EXPECT_EQ(CutToUtf8Bytes(text, 3), u"ab"_qs);
  EXPECT_EQ(CutToUtf8Bytes(text, 7), u"ab\u00e9\u65e5"_qs);
  // 10 bytes stop 4 bytes short of the 11 needed, so the emoji is dropped whole and no half of its
  // surrogate pair is left.
  EXPECT_EQ(CutToUtf8Bytes(text, 10), u"ab\u00e9\u65e5"_qs);
  EXPECT_EQ(CutToUtf8Bytes(text, 11), text);
}

TEST(NewGuidString, RegistryFormUpperCaseAndNew) {
  QString guid = NewGuidString();
  // 38 characters: 32 hex digits, four hyphens and two braces.
  ASSERT_EQ(guid.size(), 38);
  EXPECT_TRUE(QRegularExpression(u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_qs)
                  .match(guid)
                  .hasMatch())
      << guid.toStdString();
  // A second call must give a different value.
  EXPECT_NE(NewGuidString(), guid);
}

}  // namespace

/*
 * Checks conversions among UTF-8, UTF-16, code page 1252 and UTF-16LE bytes, and how broken or
 * unmappable input is replaced.
 */
#include "formats/mapi/text.h"

#include <gtest/gtest.h>

namespace mapi {
namespace {

TEST(Text, Utf8RoundTripsEveryPlane) {
  // U+1F600 lies outside the BMP, so the round trip passes through a surrogate pair in UTF-16 and
  // four bytes in UTF-8.
  std::u16string text = u"A\u00e9\u20ac\U0001F600z";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"\u20ac"), "\xE2\x82\xAC");
}

TEST(Text, BrokenUtf8BecomesReplacementCharacters) {
  // A truncated sequence yields one U+FFFD, while an overlong form or encoded surrogate yields one
  // per byte.
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\xC3", u"a\uFFFD"},            // cut off at the end
      {"\xC3" "a", u"\uFFFD" "a"},      // lead byte without continuation
      {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(Text, LoneSurrogateBecomesReplacementInUtf8) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, Cp1252MapsItsHighRangeAndMarksTheRest) {
  // Characters with no code page 1252 byte become '?', and a character outside the BMP gives a
  // single '?', not one per surrogate.
  EXPECT_EQ(Utf16ToCp1252(u"\u20ac\u00e9\u0416\U0001F600"), "\x80\xE9??");
  EXPECT_EQ(Cp1252ToUtf16("\x80\x9C\xE9"), u"\u20ac\u0153\u00e9");
  // 0x81 has no character in code page 1252 and passes through as U+0081.
  EXPECT_EQ(Cp1252ToUtf16("\x81"), u"\u0081");
}

TEST(Text, Utf16LeBytes) {
  std::string bytes = StringToUtf16LeBytes(u"A\u20ac");
  EXPECT_EQ(bytes, std::string("A\0\xAC\x20", 4));
  // With an odd length of 5 the last lone byte is dropped and the two whole code units are
  // decoded.
  EXPECT_EQ(Utf16LeBytesToString(reinterpret_cast<const uint8_t*>(bytes.data()), 5), u"A\u20ac");
}

}  // namespace
}  // namespace mapi

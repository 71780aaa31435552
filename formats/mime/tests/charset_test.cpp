// Text of parts in their declared charset as UTF-8, whether or not the bytes fit that charset.
#include <gtest/gtest.h>

#include <string>

#include "formats/mime/charset.h"

namespace mime {
namespace {

using namespace std::string_literals;

TEST(DecodeToUtf8, BytesComeOutAsUtf8WhetherOrNotTheyFitTheirCharset) {
  struct Case {
    const char* charset;
    std::string bytes, utf8;
  };
  const Case cases[] = {
      {"utf-8", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF8", "caf\xE9", "caf\xC3\xA9"},        // not UTF-8 after all: Windows-1252
      {"utf-8", "a\0b"s, "a\0b"s},               // a NUL is kept
      {"us-ascii", "plain text\r\n", "plain text\r\n"},
      {"us-ascii", "caf\xC3\xA9", "caf\xC3\xA9"},  // not ASCII after all: UTF-8
      {"us-ascii", "caf\xE9", "caf\xC3\xA9"},      // nor UTF-8: Windows-1252
      {"iso-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"windows-1252", "\x80 5", "\xE2\x82\xAC 5"},
      {"", "caf\xE9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeToUtf8(c.bytes, c.charset), c.utf8) << c.charset << " " << c.bytes;
}

}  // namespace
}  // namespace mime

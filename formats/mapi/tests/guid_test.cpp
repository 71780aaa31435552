/*
 * Checks that Guid parses braced and bare text of either character width, keeps wire byte order
 * and formats in upper case with braces.
 */
#include "formats/mapi/guid.h"

#include <gtest/gtest.h>

namespace mapi {
namespace {

TEST(Guid, ParsesAndFormatsInWireOrder) {
  auto g = Guid::Parse(std::string_view("{00062008-0000-0000-c000-000000000046}"));
  ASSERT_TRUE(g);
  // The first group 00062008 is stored little-endian, so its bytes start 08 20 06.
  EXPECT_EQ(g->bytes[0], 0x08);
  EXPECT_EQ(g->bytes[1], 0x20);
  EXPECT_EQ(g->bytes[2], 0x06);
  EXPECT_EQ(g->bytes[8], 0xC0);
  EXPECT_EQ(g->bytes[15], 0x46);
  EXPECT_EQ(g->ToString(), "{00062008-0000-0000-C000-000000000046}");
  EXPECT_EQ(*g, guids::kPsetidCommon);
  EXPECT_EQ(Guid::Parse(std::u16string_view(u"00062008-0000-0000-C000-000000000046")), g);
}

TEST(Guid, RefusesMalformedText) {
  // Each string breaks one rule: empty, a group one digit short, a wrong separator, a non-hex
  // digit, parentheses.
  for (const char* bad : {"", "{00062008-0000-0000-C000-00000000004}", "{00062008x0000-0000-C000-000000000046}",
                          "{00062008-0000-0000-C000-00000000004G}", "(00062008-0000-0000-C000-000000000046)"})
    EXPECT_FALSE(Guid::Parse(std::string_view(bad))) << bad;
}

}  // namespace
}  // namespace mapi

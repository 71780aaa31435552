#include "common/crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

uint32_t CrcOf(const std::string& text, uint32_t crc = 0) {
  return RawCrc32(reinterpret_cast<const uint8_t*>(text.data()), text.size(), crc);
}

// Values from Python's binascii (~crc32(data, 0xFFFFFFFF)) and a bitwise loop, both outside
// this code; the compressed body is the worked example of the compressed RTF description, whose
// header stores 0xA7C7C5F1 for it.
TEST(RawCrc32, KnownVectors) {
  const std::vector<uint8_t> exampleBody = {0x03, 0x00, 0x0a, 0x00, 0x72, 0x63, 0x70, 0x67, 0x31, 0x32, 0x35,
                                            0x42, 0x32, 0x0a, 0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20,
                                            0x62, 0x77, 0x05, 0xb0, 0x6c, 0x64, 0x7d, 0x0a, 0x80, 0x0f, 0xa0};
  struct Case {
    const char* name;
    std::string data;
    uint32_t crc;
  } cases[] = {
      {"empty", "", 0},
      {"one byte", "a", 0x3AB551CEu},
      {"check string", "123456789", 0x2DFD2D88u},
      {"compressed RTF example", std::string(exampleBody.begin(), exampleBody.end()), 0xA7C7C5F1u},
  };
  for (const Case& c : cases) EXPECT_EQ(CrcOf(c.data), c.crc) << c.name;
}

TEST(RawCrc32, ContinuesFromAnEarlierSum) {
  EXPECT_EQ(CrcOf("56789", CrcOf("1234")), 0x2DFD2D88u);
  // A bare register: a zero byte leaves a zero sum as it is, which a pre-inverted CRC would not.
  EXPECT_EQ(CrcOf(std::string(4, '\0')), 0u);
}

}  // namespace
}  // namespace common

/*
 * Checks the little-endian helpers: appending lays each value out low byte first in exactly its
 * width, reading gets it back from the same offsets, and writing in place touches only its own
 * bytes.
 */
#include "common/byte_order.h"

#include <gtest/gtest.h>

namespace common {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteOrder, ValuesLieLowByteFirstAndTakeOnlyTheirWidth) {
  Bytes appended;
  AppendLe<uint16_t>(appended, 0x1234);
  AppendLe<uint32_t>(appended, 0x89ABCDEF);
  AppendLe<int64_t>(appended, -2);
  AppendLe<double>(appended, 1.0);
  const Bytes expected = {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
  EXPECT_EQ(appended, expected);

  // The offsets are the running sum of the widths: 2 after the uint16_t, 2+4=6 after the uint32_t,
  // and 6+8=14 after the int64_t.
  EXPECT_EQ(ReadLe<uint16_t>(expected.data()), 0x1234);
  EXPECT_EQ(ReadLe<uint32_t>(expected.data() + 2), 0x89ABCDEFu);
  EXPECT_EQ(ReadLe<int64_t>(expected.data() + 6), -2);
  EXPECT_EQ(ReadLe<double>(expected.data() + 14), 1.0);

  // A write takes T's width and leaves the bytes on either side alone.
  Bytes written(6, 0xAA);
  WriteLe<uint16_t>(written.data() + 1, 0x0203);
  EXPECT_EQ(written, (Bytes{0xAA, 0x03, 0x02, 0xAA, 0xAA, 0xAA}));
}

}  // namespace
}  // namespace common

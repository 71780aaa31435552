/*
 * Checks the compressed RTF codec against two fixed examples in both directions, round-trips
 * inputs through both stored forms, and feeds it damaged data. On failure the result must still
 * report an error and hold in its rtf bytes whatever could be read.
 */
#include "formats/rtf/compressed_rtf.h"

#include <gtest/gtest.h>

#include <random>

namespace rtf {
namespace {

using Bytes = std::vector<uint8_t>;

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The worked examples of the compressed RTF format description.
struct Example {
  const char* name;
  std::string rtf;
  Bytes compressed;
};

// The second example repeats one four-letter run, so decoding it takes a dictionary reference
// whose source overlaps the bytes it is still writing.
const Example kExamples[] = {
    {"simple",
     "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n",
     {0x2d, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xf1, 0xc5, 0xc7,
      0xa7, 0x03, 0x00, 0x0a, 0x00, 0x72, 0x63, 0x70, 0x67, 0x31, 0x32, 0x35, 0x42, 0x32, 0x0a,
      0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20, 0x62, 0x77, 0x05, 0xb0, 0x6c, 0x64, 0x7d,
      0x0a, 0x80, 0x0f, 0xa0}},
    {"run that overlaps itself",
     "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}",
     {0x1a, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xe2, 0xd4, 0x4b,
      0x51, 0x41, 0x00, 0x04, 0x20, 0x57, 0x58, 0x59, 0x5a, 0x0d, 0x6e, 0x7d, 0x01, 0x0e, 0xb0}},
};

TEST(CompressedRtf, WorkedExamplesBothWays) {
  for (const auto& example : kExamples) {
    SCOPED_TRACE(example.name);
    EXPECT_EQ(CompressRtf(example.rtf), example.compressed);
    DecompressResult result = DecompressRtf(example.compressed);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(AsText(result.rtf), example.rtf);
  }
}

// Long enough to wrap the 4096-byte dictionary several times, with repeats near and far.
std::string LongRtf() {
  // Fixed seeds make LongRtf and PictureRtf give the same text on every run, so the size check
  // below can call LongRtf twice and compare.
  std::mt19937 random(7);
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Calibri;}}";
  const char* words[] = {"\\par ", "hello ", "\\b bold\\b0 ", "world ", "\\'e9", "{\\*\\htmltag84 &nbsp;}"};
  for (int i = 0; i < 6000; ++i) {
    rtf += words[random() % 6];
    // Any byte value can be added here, zero and non-ASCII included, so the codec is tried on
    // bytes that are not text.
    if (random() % 5 == 0) rtf += static_cast<char>(random() % 256);
  }
  return rtf + "}";
}

// A picture as RTF holds it: hex digits, with few long repeats.
std::string PictureRtf() {
  std::mt19937 random(11);
  std::string rtf = "{\\rtf1{\\pict\\pngblip ";
  for (int i = 0; i < 20000; ++i) rtf += "0123456789abcdef"[random() % 16];
  return rtf + "}}";
}

TEST(CompressedRtf, RoundTripsBothForms) {
  std::string inputs[] = {"", "x", LongRtf(), PictureRtf(), std::string(10000, 'a')};
  for (const auto& rtf : inputs) {
    for (RtfForm form : {RtfForm::kCompressed, RtfForm::kUncompressed}) {
      Bytes stored = CompressRtf(rtf, form);
      DecompressResult result = DecompressRtf(stored);
      EXPECT_TRUE(result.ok()) << result.error;
      EXPECT_EQ(AsText(result.rtf), rtf) << rtf.size();
    }
  }
  // The repetitive text must come out at less than half its size.
  EXPECT_LT(CompressRtf(LongRtf()).size(), LongRtf().size() / 2);
}

TEST(CompressedRtf, DamagedDataGivesAnErrorAndEveryByteItCouldRead) {
  const Bytes good = kExamples[0].compressed;
  const std::string text = kExamples[0].rtf;
  auto withByte = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  // Each case damages the first example. Byte 8 replaced makes the type unknown. Byte 12 replaced
  // breaks only the CRC, so the whole text still decodes. A cut before the end leaves the text up
  // to "hel".
  struct Case {
    const char* name;
    Bytes data;
    std::string expectedPrefix;  // what must still come out
    std::string errorPart;
  } cases[] = {
      {"shorter than the header", Bytes(good.begin(), good.begin() + 10), "", "header"},
      {"unknown compression type", withByte(8, 'X'), "", "unknown compression type"},
      {"cut before the end marker", Bytes(good.begin(), good.end() - 6), "{\\rtf1\\ansi\\ansicpg1252\\pard hel",
       "declares"},
      {"wrong CRC", withByte(12, 0x00), text, "CRC"},
      {"size field too small", withByte(0, 0x02), "", "end marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecompressResult result = DecompressRtf(c.data);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    // Only the prefix is compared, as damaged input may yield more bytes than expected.
    EXPECT_EQ(AsText(result.rtf).substr(0, c.expectedPrefix.size()), c.expectedPrefix);
  }
}

TEST(CompressedRtf, UncompressedFormKeepsOnlyTheDeclaredBytes) {
  Bytes stored = CompressRtf("{\\rtf1 abc}", RtfForm::kUncompressed);
  // Byte 8 is where the unknown-type case puts its 'X'; the uncompressed form writes 'M' there.
  EXPECT_EQ(stored[8], 'M');
  stored.push_back(0);  // padding after the data
  // The declared size, not the buffer's length, bounds the output, so the padding never shows.
  EXPECT_EQ(AsText(DecompressRtf(stored).rtf), "{\\rtf1 abc}");
}

}  // namespace
}  // namespace rtf

/*
 * Checks the encoding layer against fixed expectations. The CRC is compared with a bit-at-a-time
 * reference, and the cipher methods are tested for round trips and for their use of the key.
 * Headers, B-tree pages and blocks are tested for round trips and for rejecting damaged or
 * mismatched input. Each test builds its input in memory and compares what the parser returns with
 * what went in, then alters one byte or one argument and expects NdbError. Header, page and block
 * tests run once per file format, as a parameter or in a loop.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/crc32.h"
#include "formats/pst/ndb/block.h"
#include "formats/pst/ndb/crypt.h"
#include "formats/pst/ndb/header.h"
#include "formats/pst/ndb/page.h"

namespace pst::ndb {
namespace {

// The generator is seeded with a fixed value, so every run gets the same bytes; callers pass the
// size or a constant as the seed.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// The register-at-a-time form of the file's CRC, as the format describes it.
uint32_t BitwiseCrc(const std::vector<uint8_t>& data) {
  // Starts at zero and applies no final inversion; RawCrc32 must agree with exactly this form.
  uint32_t crc = 0;
  for (uint8_t byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

TEST(CrcTest, MatchesTheBitwiseDefinition) {
  // Size 0 checks that both return the starting zero; the other sizes give odd lengths and a long
  // buffer.
  for (size_t size : {0u, 1u, 7u, 471u, 8176u}) {
    const auto data = RandomBytes(size, static_cast<unsigned>(size));
    EXPECT_EQ(common::RawCrc32(data.data(), data.size()), BitwiseCrc(data)) << size;
  }
}

TEST(CryptTest, PermuteUsesTheTableAndRoundTrips) {
  std::vector<uint8_t> data = {0x00, 0x01, 0xFF};
  EncodeBlockData(CryptMethod::Permute, 0, data.data(), data.size());
  // The exact expected bytes pin down the table itself, not just that decoding undoes encoding.
  EXPECT_EQ(data, (std::vector<uint8_t>{0x41, 0x36, 0x3D}));
  DecodeBlockData(CryptMethod::Permute, 0, data.data(), data.size());
  EXPECT_EQ(data, (std::vector<uint8_t>{0x00, 0x01, 0xFF}));
}

TEST(CryptTest, CyclicIsItsOwnInverseAndDependsOnTheKey) {
  const auto plain = RandomBytes(1000, 3);
  auto a = plain, b = plain;
  // Keys 0x1234 and 0x1238 differ in a single bit, yet their outputs must differ; decoding with
  // the first key must restore the plain bytes.
  EncodeBlockData(CryptMethod::Cyclic, 0x1234, a.data(), a.size());
  EncodeBlockData(CryptMethod::Cyclic, 0x1238, b.data(), b.size());
  EXPECT_NE(a, plain);
  EXPECT_NE(a, b);
  DecodeBlockData(CryptMethod::Cyclic, 0x1234, a.data(), a.size());
  EXPECT_EQ(a, plain);
}

// Encoding works through a buffer several bytes at a time: every length and start must give
// what each byte alone gives, whether encoded in place or copied on the way.
TEST(CryptTest, BuffersEncodeAsTheirBytesDoAlone) {
  const auto plain = RandomBytes(8200, 5);
  // Starts 1 and 3 leave the data misaligned, and the sizes sit just below, at and just above 8
  // and 64, so every tail length after a multi-byte step is exercised.
  for (size_t start : {0u, 1u, 3u}) {
    for (size_t size : {0u, 1u, 7u, 8u, 9u, 17u, 63u, 64u, 65u, 129u, 8176u}) {
      std::vector<uint8_t> alone(plain.begin() + start, plain.begin() + start + size);
      // The reference encodes one byte per call with Permute and key 0, so no multi-byte path can
      // take part.
      for (auto& b : alone) EncodeBlockData(CryptMethod::Permute, 0, &b, 1);
      std::vector<uint8_t> inPlace(plain.begin() + start, plain.begin() + start + size);
      EncodeBlockData(CryptMethod::Permute, 0, inPlace.data(), size);
      EXPECT_EQ(inPlace, alone) << start << " " << size;
      for (CryptMethod method : {CryptMethod::None, CryptMethod::Permute, CryptMethod::Cyclic}) {
        std::vector<uint8_t> expected(plain.begin() + start, plain.begin() + start + size);
        EncodeBlockData(method, 0x5678, expected.data(), size);
        // The one extra byte, filled with 0xAA, acts as a guard that any write past size would
        // change.
        std::vector<uint8_t> copied(size + 1, 0xAA);
        // Encoding while copying must match encoding a copy in place, for all three methods, None
        // included.
        EncodeBlockDataInto(method, 0x5678, plain.data() + start, size, copied.data());
        EXPECT_EQ(std::vector<uint8_t>(copied.begin(), copied.begin() + static_cast<long>(size)), expected)
            << static_cast<int>(method) << " " << start << " " << size;
        EXPECT_EQ(copied.back(), 0xAA) << "wrote past the end";
      }
    }
  }
}

class HeaderTest : public ::testing::TestWithParam<FileFormat> {};

TEST_P(HeaderTest, RoundTripsEveryField) {
  // Every field gets a non-default value, so a field the serializer drops or swaps shows up as a
  // mismatch.
  Header h = Header::Initial(GetParam());
  h.nextBlockBid = 0x1234560;
  h.nextPageBid = 0x998;
  h.unique = 77;
  h.nextNid[4] = 0x10042;
  h.root = Root{0x7C400, 0x40400, 12345 * 64, 0, {Bid{0x10}, 0x4800}, {Bid{0x14}, 0x4A00}, kAMapValid};
  const auto bytes = SerializeHeader(h);
  ASSERT_EQ(bytes.size(), HeaderSize(GetParam()));
  const Header back = ParseHeader(bytes.data(), bytes.size());
  EXPECT_EQ(back.format, GetParam());
  EXPECT_EQ(back.nextBlockBid, h.nextBlockBid);
  EXPECT_EQ(back.nextPageBid, h.nextPageBid);
  EXPECT_EQ(back.unique, 77u);
  EXPECT_EQ(back.nextNid, h.nextNid);
  EXPECT_EQ(back.root.fileEof, h.root.fileEof);
  EXPECT_EQ(back.root.amapLast, h.root.amapLast);
  EXPECT_EQ(back.root.amapFree, h.root.amapFree);
  EXPECT_EQ(back.root.nbt, h.root.nbt);
  EXPECT_EQ(back.root.bbt, h.root.bbt);
  // crypt is not set here, so the value from Header::Initial must survive the round trip as
  // Permute.
  EXPECT_EQ(back.crypt, CryptMethod::Permute);
}

TEST_P(HeaderTest, RejectsDamage) {
  const auto good = SerializeHeader(Header::Initial(GetParam()));
  struct Case {
    size_t offset;
    const char* what;
  };
  std::vector<Case> cases = {{0, "magic"}, {100, "partial CRC"}, {460, "sentinel or partial CRC"}};
  if (GetParam() == FileFormat::Unicode) cases.push_back({520, "full CRC"});
  for (const Case& c : cases) {
    auto bad = good;
    // XOR with 0x5A always changes the byte, whatever its value.
    bad[c.offset] ^= 0x5A;
    EXPECT_THROW(ParseHeader(bad.data(), bad.size()), NdbError) << c.what;
  }
  // A buffer one byte short is rejected as well.
  EXPECT_THROW(ParseHeader(good.data(), good.size() - 1), NdbError);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeaderTest, ::testing::Values(FileFormat::Unicode, FileFormat::Ansi));

TEST(PageTest, BTreePagesRoundTripAndDetectDamage) {
  for (FileFormat f : {FileFormat::Unicode, FileFormat::Ansi}) {
    const Layout& layout = Layout::For(f);
    BTreePage<NodeEntry> leaf;
    // Filling to MaxLeafEntries tests a full page; odd i get a sub BID and even i get zero.
    for (uint32_t i = 0; i < MaxLeafEntries(layout, PageType::NodeBTree); ++i) {
      leaf.entries.push_back({Nid{0x21 + 32 * i}, Bid{4 * i + 4}, Bid{i % 2 ? 4 * i + 6 : 0}, Nid{0x122}});
    }
    PageBytes page;
    FormatBTreePage(layout, PageType::NodeBTree, leaf, page);
    SealPage(layout, PageType::NodeBTree, 0x8000, Bid{0x44}, page);
    EXPECT_NO_THROW(CheckPage(layout, PageType::NodeBTree, 0x8000, page));
    // At 0x8000 the signature is 0x8000 ^ 0x44 = 0x8044, and at 0x8200 it is 0x8244, so the stored
    // value no longer matches.
    EXPECT_THROW(CheckPage(layout, PageType::NodeBTree, 0x8200, page), NdbError);  // signature ties it to its place
    EXPECT_THROW(CheckPage(layout, PageType::BlockBTree, 0x8000, page), NdbError);
    const auto back = ParseBTreePage<NodeEntry>(layout, PageType::NodeBTree, page);
    EXPECT_EQ(back.entries, leaf.entries);
    // Byte 5 lies in the first entry, inside the CRC span, so flipping one bit must fail the CRC
    // check.
    page[5] ^= 1;
    EXPECT_THROW(CheckPage(layout, PageType::NodeBTree, 0x8000, page), NdbError);
  }
}

TEST(BlockTest, SealedBlocksCheckAndInternalBlocksRoundTrip) {
  for (FileFormat f : {FileFormat::Unicode, FileFormat::Ansi}) {
    const Layout& layout = Layout::For(f);
    const auto data = RandomBytes(100, 9);
    std::vector<uint8_t> image(layout.BlockSizeOnDisk(data.size()));
    SealBlockInto(layout, Bid{0x48}, 0x9000, data.data(), data.size(), CryptMethod::None, image.data());
    EXPECT_EQ(image.size() % 64, 0u);
    // On success CheckBlock returns the data size; a different BID or a different expected size
    // must throw.
    EXPECT_EQ(CheckBlock(layout, Bid{0x48}, 0x9000, 100, image.data(), image.size()), 100u);
    EXPECT_THROW(CheckBlock(layout, Bid{0x4C}, 0x9000, 100, image.data(), image.size()), NdbError);
    EXPECT_THROW(CheckBlock(layout, Bid{0x48}, 0x9000, 99, image.data(), image.size()), NdbError);
    image[3] ^= 1;
    EXPECT_THROW(CheckBlock(layout, Bid{0x48}, 0x9000, 100, image.data(), image.size()), NdbError);

    // The level, the total size and the three child BIDs must all survive formatting and parsing.
    DataTreeBlock x{2, 123456, {Bid{6}, Bid{10}, Bid{14}}};
    const auto xb = ParseDataTreeBlock(layout, FormatDataTreeBlock(layout, x));
    EXPECT_EQ(xb.level, 2);
    EXPECT_EQ(xb.totalSize, 123456u);
    EXPECT_EQ(xb.children, x.children);

    SubnodeTreeBlock sl;
    sl.entries = {{Nid{0x1F}, Bid{4}, Bid{}}, {Nid{0x3F}, Bid{8}, Bid{10}}};
    EXPECT_EQ(ParseSubnodeTreeBlock(layout, FormatSubnodeTreeBlock(layout, sl)).entries, sl.entries);
    auto bytes = FormatSubnodeTreeBlock(layout, sl);
    bytes[2] = 200;  // more entries than the block holds
    EXPECT_THROW(ParseSubnodeTreeBlock(layout, bytes), NdbError);
  }
}

}  // namespace
}  // namespace pst::ndb

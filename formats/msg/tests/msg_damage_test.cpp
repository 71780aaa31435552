// Damaged .msg files: a clear error, or everything that could be read.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/msg/compound_file.h"
#include "formats/msg/msg_file.h"
#include "formats/msg/msg_layout.h"

namespace msg {
namespace {

// Each value is packed as four little-endian bytes.
Bytes Le32(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// No terminator is appended.
Bytes Utf16(const std::u16string& text) {
  std::string bytes = mapi::StringToUtf16LeBytes(text);
  return Bytes(bytes.begin(), bytes.end());
}

// Thirty-two zero bytes come before the first entry of the top-level property stream.
const Bytes kTopHeader(32, 0);

TEST(MsgDamage, UnreadableFilesGiveAClearError) {
  Storage noProperties;
  noProperties.streams["other"] = {1, 2, 3};
  // A well-formed compound file with no property stream; the cases use it whole and cut to its
  // first 512 bytes.
  Bytes valid = WriteCompoundFile(noProperties);
  struct Case {
    const char* name;
    Bytes data;
    const char* errorPart;
  } cases[] = {
      {"empty", {}, "compound file"},
      {"plain text", Bytes(600, 'x'), "compound file"},
      {"cut after the header", Bytes(valid.begin(), valid.begin() + 512), "compound file"},
      {"no property stream", valid, "no property stream"},
  };
  // Each case must throw a MsgError whose text contains errorPart; returning normally fails the
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadMsg(c.data.data(), c.data.size());
      ADD_FAILURE() << "read without error";
    } catch (const MsgError& e) {
      EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos) << e.what();
    }
  }
}

TEST(MsgDamage, BrokenPropertiesAreSkippedAndTheRestKept) {
  Storage root;
  // Each tag ends in its type: 001F is Unicode, 101F is multi-valued Unicode and 0003 is Int32.
  const uint32_t subject = 0x0037001F, body = 0x1000001F, missing = 0x0E1D001F, keywords = 0x8000101F;
  const uint32_t named = 0x80010003, importance = 0x00170003;
  // There are six entries, each made of the tag, flags 6 and an 8-byte value field; streamed ones
  // carry their size in the first half. The three trailing bytes are too few for an entry.
  root.streams[layout::kPropertiesStream] =
      Cat(Cat(kTopHeader, Le32({subject, 6, 10, 0, missing, 6, 10, 0, keywords, 6, 8, 0, named, 6, 5, 0,
                                body, 6, 6, 0, importance, 6, 2, 0})),
          Bytes{1, 2, 3});  // a cut-off last entry
  root.streams[layout::SubstgName(subject)] = Utf16(u"Kept");
  // The stored terminator is trimmed on read, so "Hi" comes back without it.
  root.streams[layout::SubstgName(body)] = Cat(Utf16(u"Hi"), {0, 0});  // with a terminator
  // Two values announced, only the first stream present.
  root.streams[layout::SubstgName(keywords)] = Le32({4, 4});
  root.streams[layout::MultiValueName(keywords, 0)] = Utf16(u"a");
  // A name entry whose string offset points past the string stream.
  Storage& names = root.AddStorage(layout::kNameIdStorage);
  // The string offset 0x1000 lies far past the 4-byte string stream below, so this name entry
  // cannot be resolved.
  names.streams["__substg1.0_00030102"] = Le32({0x1000, 1u << 16 | 2u << 1 | 1u});
  names.streams["__substg1.0_00040102"] = Le32({2});
  Bytes file = WriteCompoundFile(root);

  // Subject, body, importance and the named Int32 should survive. The missing tag has no stream,
  // and keywords lacks its second value, so both should vanish.
  mapi::Message m = ReadMsg(file.data(), file.size());
  EXPECT_EQ(m.props.GetString(mapi::id::kSubject), u"Kept");
  EXPECT_EQ(m.props.GetString(mapi::id::kBody), u"Hi");
  EXPECT_EQ(m.props.GetInt32(mapi::id::kImportance), 2);
  EXPECT_EQ(m.props.GetInt32(0x8001), 5) << "an unresolvable name keeps its numeric ID";
  EXPECT_EQ(m.props.Get(0x0E1D), nullptr);
  EXPECT_EQ(m.props.Get(0x8000), nullptr);
  EXPECT_TRUE(m.props.named().empty());
}

TEST(MsgDamage, StoragesNestedWithoutEndAreRefused) {
  Storage root;
  root.streams[layout::kPropertiesStream] = kTopHeader;
  Storage* level = &root;
  // Attachment storages (8-byte header) and embedded-message storages (24-byte header) alternate,
  // which gives kMaxEmbeddingDepth + 2 embedded messages.
  for (int depth = 0; depth < 2 * kMaxEmbeddingDepth + 4; ++depth) {
    level = &level->AddStorage(depth % 2 ? layout::SubstgName(layout::kAttachDataObjectTag)
                                         : layout::AttachmentStorageName(0));
    level->streams[layout::kPropertiesStream] = Bytes(depth % 2 ? 24 : 8, 0);
  }
  Bytes file = WriteCompoundFile(root);
  try {
    ReadMsg(file.data(), file.size());
    ADD_FAILURE() << "read without error";
  } catch (const MsgError& e) {
    EXPECT_NE(std::string(e.what()).find("nest too deep"), std::string::npos) << e.what();
  }
}

TEST(MsgDamage, StreamsClaimingMoreThanTheFileAreRefused) {
  mapi::Message m;
  // 3000 UTF-16 units make a 6000-byte stream, well past the mini stream sizes exercised
  // elsewhere.
  m.props.Set(mapi::id::kBody, mapi::PropValue::Unicode(std::u16string(3000, u'x')));
  Bytes file = WriteMsg(m, MsgFormat::kUnicode);
  // Find the body stream's directory entry and make its size absurd.
  const std::string name = layout::SubstgName(0x1000001F);
  Bytes utf16 = Utf16(mapi::Utf8ToUtf16(name));
  auto at = std::search(file.begin(), file.end(), utf16.begin(), utf16.end());
  ASSERT_NE(at, file.end());
  size_t entry = static_cast<size_t>(at - file.begin());
  // 0x7FFFFFF0 is far larger than the file itself, so reading must end in MsgError.
  Bytes huge = Le32({0x7FFFFFF0});
  std::copy(huge.begin(), huge.end(), file.begin() + entry + 120);  // stream size field
  EXPECT_THROW(ReadMsg(file.data(), file.size()), MsgError);
}

}  // namespace
}  // namespace msg

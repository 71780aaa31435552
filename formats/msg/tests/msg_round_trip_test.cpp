/*
 * Round-trips each sample message through the .msg writer and reader in both formats and compares
 * the result with what the format can keep. Unicode files must return the message unchanged apart
 * from the store support mask the writer adds. ANSI files must return it with every Unicode string
 * narrowed to Windows-1252, and the ToAnsi overloads build that expectation from the sample.
 * Further tests cover files on disk, read and write failures, and the refusal of embedding deeper
 * than kMaxEmbeddingDepth.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/msg/msg_file.h"
#include "sample_messages.h"

namespace msg {
namespace {

using mapi::PropType;
using mapi::PropValue;

// Single-valued Unicode becomes String8 and multi-valued Unicode becomes MultiString8 through
// Utf16ToCp1252; every other type, String8 included, is returned as it is.
PropValue ToAnsi(const PropValue& value) {
  if (const auto* text = value.As<std::u16string>()) return PropValue::String8(mapi::Utf16ToCp1252(*text));
  if (const auto* texts = value.As<std::vector<std::u16string>>()) {
    std::vector<std::string> narrow;
    for (const auto& t : *texts) narrow.push_back(mapi::Utf16ToCp1252(t));
    return PropValue::Make(PropType::MultiString8, std::move(narrow));
  }
  return value;
}

// Converts tagged and named properties alike, keeping each under its own ID or name.
mapi::PropertyBag ToAnsi(const mapi::PropertyBag& bag) {
  mapi::PropertyBag out;
  for (const auto& [id, value] : bag.tagged()) out.Set(id, ToAnsi(value));
  for (const auto& [name, value] : bag.named()) out.Set(name, ToAnsi(value));
  return out;
}

// What an ANSI file keeps of a message: every Unicode string in Windows-1252.
mapi::Message ToAnsi(const mapi::Message& message) {
  mapi::Message out;
  out.props = ToAnsi(message.props);
  for (const auto& r : message.recipients) out.recipients.push_back({ToAnsi(r.props)});
  for (const auto& a : message.attachments) {
    mapi::Attachment copy{ToAnsi(a.props), nullptr};
    // Embedded messages are converted recursively into a newly made shared message, so the
    // expected tree shares no nodes with the sample.
    if (a.embedded) copy.embedded = std::make_shared<mapi::Message>(ToAnsi(*a.embedded));
    out.attachments.push_back(copy);
  }
  return out;
}

TEST(MsgRoundTrip, UnicodeFilesKeepEverything) {
  for (const auto& sample : testing::SampleMessages()) {
    SCOPED_TRACE(sample.name);
    mapi::Message expected = sample.message;
    // The expected copy gains this store support mask because the Unicode reader returns it
    // although the sample never set it.
    expected.props.Set(mapi::id::kStoreSupportMask, PropValue::Int32(0x00040000));
    Bytes file = WriteMsg(sample.message, MsgFormat::kUnicode);
    EXPECT_EQ(ReadMsg(file.data(), file.size()), expected);
  }
}

TEST(MsgRoundTrip, AnsiFilesKeepEverythingWithStringsInTheCodePage) {
  for (const auto& sample : testing::SampleMessages()) {
    SCOPED_TRACE(sample.name);
    Bytes file = WriteMsg(sample.message, MsgFormat::kAnsi);
    mapi::Message read = ReadMsg(file.data(), file.size());
    EXPECT_EQ(read, ToAnsi(sample.message));
  }
  // A character the code page lacks becomes "?", one it has keeps its byte.
  mapi::Message m;
  m.props.Set(mapi::id::kSubject, PropValue::Unicode(u"\u20ac \u65e5"));
  // Starting from 0x00040001, the read-back value 1 shows the ANSI writer cleared the 0x00040000
  // bit and kept the low bit.
  m.props.Set(mapi::id::kStoreSupportMask, PropValue::Int32(0x00040001));
  Bytes file = WriteMsg(m, MsgFormat::kAnsi);
  mapi::Message read = ReadMsg(file.data(), file.size());
  // U+20AC is 0x80 in Windows-1252, while U+65E5 has no byte there and turns into "?".
  EXPECT_EQ(*read.props.Get(mapi::id::kSubject), PropValue::String8("\x80 ?"));
  EXPECT_EQ(read.props.GetInt32(mapi::id::kStoreSupportMask), 1) << "an ANSI file must not claim Unicode";
}

TEST(MsgRoundTrip, FilesOnDisk) {
  // The process ID keeps test runs in separate processes from sharing one folder.
  auto dir = std::filesystem::temp_directory_path() / ("msg-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "note.msg").string();
  // Sample 4 is the attachments sample, with three attachments and the subject "Attachments".
  mapi::Message m = testing::SampleMessages()[4].message;
  WriteMsgFile(path, m, MsgFormat::kUnicode);
  mapi::Message read = ReadMsgFile(path);
  EXPECT_EQ(read.attachments.size(), 3u);
  EXPECT_EQ(read.props.GetString(mapi::id::kSubject), u"Attachments");
  EXPECT_THROW(ReadMsgFile((dir / "missing.msg").string()), MsgError);
  // Writing into a folder that does not exist must throw MsgError too, here through the ANSI path.
  EXPECT_THROW(WriteMsgFile((dir / "no-such-folder" / "x.msg").string(), m, MsgFormat::kAnsi), MsgError);
  std::filesystem::remove_all(dir);
}

TEST(MsgRoundTrip, EmbeddingBeyondTheLimitIsRefused) {
  mapi::Message m;
  // Runs kMaxEmbeddingDepth + 2 times; each pass moves the message built so far into an embedded
  // attachment of a fresh one, so the chain ends kMaxEmbeddingDepth + 2 messages below the top.
  for (int depth = 0; depth <= kMaxEmbeddingDepth + 1; ++depth) {
    mapi::Attachment a;
    a.props.Set(mapi::id::kAttachMethod, PropValue::Int32(mapi::id::kAttachEmbeddedMsg));
    a.embedded = std::make_shared<mapi::Message>(std::move(m));
    // A moved-from Message is in a valid but unspecified state, so it is reset before the next
    // wrap.
    m = mapi::Message{};
    m.attachments.push_back(std::move(a));
  }
  EXPECT_THROW(WriteMsg(m, MsgFormat::kUnicode), MsgError);
}

}  // namespace
}  // namespace msg

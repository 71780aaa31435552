// Every message the store writes carries its size (PR_MESSAGE_SIZE), as Outlook's Size column
// reads it, kept true by updates; an embedded message's attachment is as large as that message.
// Checked through our reader and pffexport.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/tests/reader_runs.h"
#include "formats/pst/messaging/tests/sample_messages.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::messaging {
namespace {

namespace fs = std::filesystem;
namespace id = mapi::id;

// What the values of a message tree hold: at least every string's and binary's bytes, at most
// that and 16 bytes for each property besides.
struct Bounds {
  // Lower and upper sums in bytes over every property of a message tree, with each message's own
  // size property left out; a size the store computes is expected to fall between them.
  uint64_t low = 0, high = 0;
};

// Bytes a value holds beyond its fixed part. An 8-bit string or a binary counts its length, a
// Unicode string or list counts two per UTF-16 unit, and any other type counts 0, so u"abc" gives
// 6 and {u"ab", u"c"} gives 6.
uint64_t VariableBytes(const mapi::PropValue& value) {
  return std::visit(
      [](const auto& data) -> uint64_t {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, mapi::Bytes>) return data.size();
        if constexpr (std::is_same_v<T, std::u16string>) return 2 * data.size();
        if constexpr (std::is_same_v<T, std::vector<std::u16string>>) {
          uint64_t total = 0;
          for (const auto& text : data) total += 2 * text.size();
          return total;
        }
        return 0;
      },
      value.data());
}

// Adds each property of one bag to both bounds: its variable bytes to low, and those plus 16 to
// high. A tagged kMessageSize is skipped so a stored size never counts towards itself; named
// properties are all added.
void AddBag(const mapi::PropertyBag& bag, Bounds& bounds) {
  auto add = [&](const mapi::PropValue& value) {
    bounds.low += VariableBytes(value);
    bounds.high += VariableBytes(value) + 16;
  };
  for (const auto& [propId, value] : bag.tagged())
    if (propId != id::kMessageSize) add(value);
  for (const auto& entry : bag.named()) add(entry.second);
}

// Bounds of a message with its recipients and attachments, plus, recursively, those of each
// embedded message. The first sample's bounds therefore cover both of its nested levels.
Bounds BoundsOf(const mapi::Message& message) {
  Bounds bounds;
  AddBag(message.props, bounds);
  for (const auto& recipient : message.recipients) AddBag(recipient.props, bounds);
  for (const auto& attachment : message.attachments) {
    AddBag(attachment.props, bounds);
    if (!attachment.embedded) continue;
    const Bounds inner = BoundsOf(*attachment.embedded);
    bounds.low += inner.low;
    bounds.high += inner.high;
  }
  return bounds;
}

// Fails the test when the property is absent. An absent or non-int32 value gives -1, which the
// caller's cast to uint64 turns into a value above any upper bound.
int32_t SizeOf(const mapi::PropertyBag& props, uint16_t sizeId) {
  const mapi::PropValue* value = props.Get(sizeId);
  EXPECT_NE(value, nullptr) << "no size property " << std::hex << sizeId;
  return value && value->As<int32_t>() ? *value->As<int32_t>() : -1;
}

// Every message of the tree has a size within its bounds; every embedded message's attachment
// is as large as the message.
void ExpectSizesWithinBounds(const mapi::Message& message, const std::string& where) {
  const int32_t size = SizeOf(message.props, id::kMessageSize);
  const Bounds bounds = BoundsOf(message);
  EXPECT_GE(static_cast<uint64_t>(size), bounds.low) << where;
  EXPECT_LE(static_cast<uint64_t>(size), bounds.high) << where;
  for (const auto& attachment : message.attachments) {
    if (!attachment.embedded) continue;
    // An embedded message's attachment must be exactly that message's size, not merely within
    // bounds.
    EXPECT_EQ(SizeOf(attachment.props, id::kAttachSize), SizeOf(attachment.embedded->props, id::kMessageSize)) << where;
    ExpectSizesWithinBounds(*attachment.embedded, where + " > embedded");
  }
}

// The PT_LONG values pffexport's dump of item values gives for an entry type ("0x00000e08").
std::vector<int32_t> Int32Values(const std::string& dump, const std::string& entryType) {
  // Matches one PT_LONG entry of the dump and captures its first four value bytes as hex pairs.
  const std::regex entry("Entry type:\\s*" + entryType + "\\s*\nValue type:\\s*0x00000003\\s*\nValue:\\s*\n"
                         "0x00000000: ([0-9a-f]{2}) ([0-9a-f]{2}) ([0-9a-f]{2}) ([0-9a-f]{2})");
  std::vector<int32_t> values;
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), entry); it != std::sregex_iterator(); ++it) {
    uint32_t value = 0;
    // The bytes are little-endian, so the loop starts from the fourth group: "10 27 00 00" builds
    // 0x00002710, that is 10000.
    for (int i = 4; i >= 1; --i) value = value << 8 | static_cast<uint32_t>(std::stoul((*it)[i].str(), nullptr, 16));
    values.push_back(static_cast<int32_t>(value));
  }
  return values;
}

// Parameterised over Unicode and ANSI files; each test gets its own temporary directory and file
// path.
class MessageSizeTest : public ::testing::TestWithParam<ndb::FileFormat> {
 protected:
  testing::TempDir dir_;
  std::string path_ = dir_.File("sizes.pst");
};

TEST_P(MessageSizeTest, EveryMessageCarriesItsSizeKeptTrueByUpdates) {
  std::vector<mapi::Message> samples = SampleMessages();
  // A size that came with a message is not the size the message takes here.
  samples[1].props.Set(id::kMessageSize, mapi::PropValue::Int32(5));
  // Filled after the update and keyed by subject. The samples' subjects all differ, which the
  // count check after this block relies on.
  std::map<std::string, int32_t> sizes;  // by subject
  {
    auto store = Store::Create(path_, GetParam(), u"Mail");
    const ndb::Nid inbox = store->CreateFolder(store->IpmSubtree(), u"Inbox", u"IPF.Note");
    std::vector<ndb::Nid> added;
    for (const auto& m : samples) added.push_back(store->AddMessage(inbox, m));
    // The task's size before any update.
    const int32_t before = SizeOf(store->ReadMessage(added[2]).props, id::kMessageSize);
    store->UpdateMessage(added[2], store->ReadMessage(added[2]));  // its own size read back changes nothing
    EXPECT_EQ(SizeOf(store->ReadMessage(added[2]).props, id::kMessageSize), before);
    mapi::Message longer = samples[2];
    // This is the body MakeItem gave this subject plus 1000 'x', so only those characters are new.
    // That is 1000 more bytes in ANSI, one byte each, and 2000 in Unicode.
    longer.props.Set(id::kBody, mapi::PropValue::Unicode(u"Body of File the report" + std::u16string(1000, u'x')));
    store->UpdateMessage(added[2], longer);
    const int charWidth = GetParam() == ndb::FileFormat::Unicode ? 2 : 1;
    EXPECT_EQ(SizeOf(store->ReadMessage(added[2]).props, id::kMessageSize), before + 1000 * charWidth);
    store->Commit();

    // Every Inbox message must have a size within its bounds, and every embedded attachment must
    // equal its message's size.
    for (const ndb::Nid nid : store->Messages(inbox)) {
      const mapi::Message m = store->ReadMessage(nid);
      const std::u16string subject = m.props.GetString(id::kSubject);
      // The sample subjects are ASCII, so narrowing each UTF-16 unit to char keeps them intact for
      // matching against the subjects read from pffexport's output.
      ExpectSizesWithinBounds(m, std::string(subject.begin(), subject.end()));
      sizes[std::string(subject.begin(), subject.end())] = SizeOf(m.props, id::kMessageSize);
    }
    // Outlook's Size column reads the folder's contents table.
    ndb::NodeDatabase& db = store->database();
    // The folder's contents table is the folder's NID with its type changed to ContentsTable.
    const auto table = db.FindNode(inbox.WithType(ndb::NidType::ContentsTable));
    ASSERT_TRUE(table);
    const ltp::TableContent contents = ltp::ReadTableContext(db, ltp::NodeData::Read(db, table->data, table->sub));
    ASSERT_EQ(contents.rows.size(), samples.size());
    for (const auto& row : contents.rows) {
      // Each row's row ID is the message's NID. Its size column must equal the size in the
      // message's own properties.
      const ndb::Nid nid{static_cast<uint32_t>(*row.at(ltp::kRowIdProp).As<int32_t>())};
      const auto size = row.find(id::kMessageSize);
      ASSERT_NE(size, row.end());
      EXPECT_EQ(size->second, mapi::PropValue::Int32(SizeOf(store->ReadMessage(nid).props, id::kMessageSize)));
    }
  }
  // One entry per sample, so every message was seen and no two subjects collided.
  ASSERT_EQ(sizes.size(), samples.size());

  // pffexport's dump of each item's values: the sizes it reads are ours.
  const fs::path out = dir_.path() / "pff";
  // -d also writes each item's values dump, and the output lands at the target path with ".export"
  // appended.
  ASSERT_EQ(RunQuietly("pffexport -d -q -t '" + out.string() + "' '" + path_ + "'"), 0);
  const fs::path inbox = fs::path(out.string() + ".export") / "Top of Personal Folders" / "Inbox";
  size_t seen = 0;
  const std::regex subjectLine("(?:^|\n)Subject:\\s*([^\n]*)");
  // Each item is a directory; its subject comes from the "Subject:" line of whichever .txt file in
  // it has one.
  for (const auto& entry : fs::directory_iterator(inbox)) {
    if (!entry.is_directory()) continue;
    std::string subject;
    for (const auto& file : fs::directory_iterator(entry.path())) {
      if (file.path().extension() != ".txt") continue;
      const std::string text = Slurp(file.path());
      if (std::smatch found; std::regex_search(text, found, subjectLine)) subject = found[1];
    }
    SCOPED_TRACE(entry.path().filename().string() + ": " + subject);
    ASSERT_TRUE(sizes.count(subject));
    // The first message-size entry in the item's values dump is the one compared with the store's
    // size.
    const std::vector<int32_t> size = Int32Values(Slurp(entry.path() / "ItemValues.txt"), "0x00000e08");
    ASSERT_FALSE(size.empty());
    EXPECT_EQ(size[0], sizes[subject]);
    ++seen;
  }
  // pffexport leaves out posts.
  EXPECT_EQ(seen, sizes.size() - 1);
  // The first sample is the only one with three attachments, as the counts asserted below require,
  // and its third attachment is the embedded message.
  const fs::path attachments = inbox / "Message00001" / "Attachments";
  const std::vector<int32_t> attachmentSizes = Int32Values(Slurp(attachments / "ItemValues.txt"), "0x00000e20");
  const std::vector<int32_t> forwardedSize =
      Int32Values(Slurp(attachments / "Attachment00003" / "Message00001" / "ItemValues.txt"), "0x00000e08");
  ASSERT_EQ(attachmentSizes.size(), 3u);
  ASSERT_EQ(forwardedSize.size(), 1u);
  // The embedded message's attachment-size entry must equal the size that nested message carries
  // in its own dump.
  EXPECT_EQ(attachmentSizes[2], forwardedSize[0]);
}

// Test names end in /Unicode or /Ansi instead of a parameter index.
INSTANTIATE_TEST_SUITE_P(Formats, MessageSizeTest, ::testing::Values(ndb::FileFormat::Unicode, ndb::FileFormat::Ansi),
                         [](const auto& info) { return info.param == ndb::FileFormat::Unicode ? "Unicode" : "Ansi"; });

}  // namespace
}  // namespace pst::messaging

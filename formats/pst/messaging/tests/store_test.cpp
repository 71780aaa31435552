/*
 * Exercises Store from creation to reopening, with each parameterised test run once for a Unicode
 * file and once for an ANSI file. Most tests write through one store, commit, drop or reset it,
 * then open the file again. They compare what comes back with the samples or with expected values
 * and require Check to report no problems. Some read the node database directly to see the
 * mandatory nodes and the layout of the name map. Two unparameterised tests check, case by case,
 * how UTF-8 HTML and mail headers are rewritten for code page 1252.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/crc32.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/ltp/property_context.h"
#include "formats/pst/messaging/ansi_code_page.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/tests/sample_messages.h"
#include "formats/pst/ndb/byte_order.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::messaging {
namespace {

using mapi::PropValue;

class StoreTest : public ::testing::TestWithParam<ndb::FileFormat> {
 protected:
  testing::TempDir dir_;
  std::string path_ = dir_.File("store.pst");
};

TEST_P(StoreTest, NewStoreHasTheMandatoryFolders) {
  // The store Create returns is dropped at once with no Commit, and the file must still open with
  // its name and folders.
  Store::Create(path_, GetParam(), u"Export of Mailbox");
  auto store = Store::Open(path_, false);
  EXPECT_EQ(store->DisplayName(), u"Export of Mailbox");
  EXPECT_FALSE(store->HasPassword());
  const auto top = store->SubFolders(store->RootFolder());
  // Exactly three folders sit under the root; only the first two are checked by name.
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].name, u"Top of Personal Folders");
  EXPECT_EQ(top[0].id, store->IpmSubtree());
  EXPECT_EQ(top[1].name, u"Search Root");
  EXPECT_EQ(store->FindSubFolder(store->IpmSubtree(), u"Deleted Items"), store->DeletedItems());
  // Each of these node IDs must exist in a new store.
  for (const char* nid : {"0x21", "0x61", "0x122", "0x12D", "0x60E", "0x692", "0x8062"}) {
    EXPECT_TRUE(store->database().FindNode(ndb::Nid{static_cast<uint32_t>(std::stoul(nid, nullptr, 16))})) << nid;
  }
  EXPECT_EQ(store->Check(), std::vector<std::string>{});
}

// A renamed folder keeps its place; the new name is in its own properties and in its parent's
// hierarchy table, which is where the folder lists are read from.
TEST_P(StoreTest, RenamedFolderKeepsItsPlaceUnderItsNewName) {
  {
    auto store = Store::Create(path_, GetParam(), u"Mailbox");
    store->RenameFolder(store->IpmSubtree(), u"Top of Information Store");
    store->Commit();
  }
  auto store = Store::Open(path_, false);
  const auto top = store->SubFolders(store->RootFolder());
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top[0].name, u"Top of Information Store");
  EXPECT_EQ(top[0].id, store->IpmSubtree());
  // Folder reads the folder's own properties, while SubFolders reads the parent's hierarchy table;
  // both must carry the new name.
  EXPECT_EQ(store->Folder(store->IpmSubtree()).name, u"Top of Information Store");
  // Deleted Items is still found under the renamed folder, so the rename changes no IDs.
  EXPECT_EQ(store->FindSubFolder(store->IpmSubtree(), u"Deleted Items"), store->DeletedItems());
  EXPECT_EQ(store->Check(), std::vector<std::string>{});
}

TEST_P(StoreTest, FoldersAndMessagesRoundTrip) {
  const auto samples = SampleMessages();
  std::vector<ndb::Nid> ids;
  {
    auto store = Store::Create(path_, GetParam(), u"Mail");
    const ndb::Nid inbox = store->CreateFolder(store->IpmSubtree(), u"Inbox", u"IPF.Note");
    // A name with non-ASCII letters, which an ANSI file keeps in Windows-1252.
    const ndb::Nid sub = store->CreateFolder(inbox, u"Projects \u00e9t\u00e9", u"IPF.Note");
    for (const auto& m : samples) ids.push_back(store->AddMessage(sub, m));
    // With the third argument true, this copy counts as associated. It raises assocCount to 1,
    // leaves contentCount at the sample count and is not among the IDs Messages returns.
    store->AddMessage(sub, samples[0], true);
    store->Commit();
  }
  auto store = Store::Open(path_, false);
  const auto inbox = store->FindSubFolder(store->IpmSubtree(), u"Inbox");
  ASSERT_TRUE(inbox);
  EXPECT_TRUE(store->Folder(*inbox).hasSubfolders);
  const auto sub = store->FindSubFolder(*inbox, u"Projects \u00e9t\u00e9");
  ASSERT_TRUE(sub);
  const FolderInfo info = store->Folder(*sub);
  EXPECT_EQ(info.containerClass, u"IPF.Note");
  EXPECT_EQ(info.contentCount, static_cast<int32_t>(samples.size()));
  EXPECT_EQ(info.assocCount, 1);
  // Messages lists IDs in the order they were added.
  EXPECT_EQ(store->Messages(*sub), ids);
  for (size_t i = 0; i < ids.size(); ++i) {
    const mapi::Message back = store->ReadMessage(ids[i]);
    ExpectSameMessage(samples[i], back, GetParam());
  }
  EXPECT_EQ(store->Check(), std::vector<std::string>{});
}

// The sub-folder IDs are kept between calls: a folder created after they were read, in a store
// opened from its file, joins them at the end.
TEST_P(StoreTest, SubFoldersListedBeforeAFolderIsCreatedIncludeItAfter) {
  {
    auto store = Store::Create(path_, GetParam(), u"Mail");
    store->CreateFolder(store->IpmSubtree(), u"Inbox", u"IPF.Note");
    store->Commit();
  }
  auto store = Store::Open(path_, true);
  const ndb::Nid top = store->IpmSubtree();
  // Reading the IDs first fills the kept list that the new folder must then join at the end.
  ASSERT_EQ(store->SubFolderIds(top).size(), 2u);  // Deleted Items and the Inbox
  EXPECT_FALSE(store->FindSubFolder(top, u"Archive"));
  const ndb::Nid archive = store->CreateFolder(top, u"Archive", u"IPF.Note");
  EXPECT_EQ(store->FindSubFolder(top, u"Archive"), archive);
  // The new folder comes last, after the two that were already there.
  const std::vector<FolderInfo> listed = store->SubFolders(top);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed.back().id, archive);
  EXPECT_EQ(store->SubFolderIds(top).back(), archive);
}

TEST_P(StoreTest, UpdatesAndDeletesKeepTablesAndCounts) {
  auto store = Store::Create(path_, GetParam(), u"Mail");
  const ndb::Nid folder = store->CreateFolder(store->IpmSubtree(), u"Work", u"IPF.Note");
  const auto samples = SampleMessages();
  const ndb::Nid a = store->AddMessage(folder, samples[0]);
  const ndb::Nid b = store->AddMessage(folder, samples[1]);
  store->Commit();
  mapi::Message changed = samples[1];
  changed.props.Set(mapi::id::kSubject, PropValue::Unicode(u"Changed"));
  store->UpdateMessage(b, changed);
  store->DeleteMessage(a);
  store->Commit();
  // Reset closes the store before the file is opened again, this time writable.
  store.reset();
  store = Store::Open(path_, true);
  // Only b remains, with its update visible. a's node is gone from the database, not just from the
  // folder's table.
  EXPECT_EQ(store->Messages(folder), std::vector<ndb::Nid>{b});
  EXPECT_EQ(store->Folder(folder).contentCount, 1);
  EXPECT_EQ(store->ReadMessage(b).props.GetString(mapi::id::kSubject), u"Changed");
  EXPECT_FALSE(store->database().FindNode(a));
  EXPECT_EQ(store->Check(), std::vector<std::string>{});
}

TEST_P(StoreTest, PasswordIsCheckedOnOpen) {
  Store::Create(path_, GetParam(), u"Secret", u"s3cret");
  // Opening with no password or a wrong one throws WrongPasswordError; the right one opens and
  // reports that a password is set.
  EXPECT_THROW(Store::Open(path_, false), WrongPasswordError);
  EXPECT_THROW(Store::Open(path_, false, u"wrong"), WrongPasswordError);
  auto store = Store::Open(path_, false, u"s3cret");
  EXPECT_TRUE(store->HasPassword());
}

TEST_P(StoreTest, CopiedMessagesGetTheTargetsNamedPropertyIds) {
  const std::string other = dir_.File("other.pst");
  auto source = Store::Create(path_, GetParam(), u"Source");
  // The target is always Unicode, whatever format the source has.
  auto target = Store::Create(other, ndb::FileFormat::Unicode, u"Target");
  // Give the target other names first, so the same names get other IDs there.
  mapi::Message filler;
  filler.props.Set(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Filler")}, PropValue::Int32(1));
  filler.props.Set(mapi::PropName{mapi::guids::kPsetidTask, uint32_t{0x8101}}, PropValue::Int32(2));
  // The filler's two names take the target's first free IDs, so the appointment's names cannot
  // keep the IDs they have in the source.
  target->AddMessage(target->IpmSubtree(), filler);
  const auto samples = SampleMessages();
  const ndb::Nid original = source->AddMessage(source->IpmSubtree(), samples[1]);
  const ndb::Nid copy = source->CopyMessage(original, *target, target->IpmSubtree());
  source->Commit();
  target->Commit();
  target.reset();
  target = Store::Open(other, false);
  const mapi::Message back = target->ReadMessage(copy);
  // Named properties compare by name, so this holds only if the copy's IDs were remapped into the
  // target's map.
  EXPECT_EQ(back.props.named(), samples[1].props.named());
  EXPECT_EQ(target->Check(), std::vector<std::string>{});
}

// Outlook finds a name through the map's hash buckets, not its entry stream: each entry must
// sit in the bucket its own value (a string's offset) selects, carrying the name's hash.
TEST_P(StoreTest, NameMapEntriesSitInTheBucketsOutlookSearches) {
  {
    auto store = Store::Create(path_, GetParam(), u"Names");
    mapi::Message m = MakeItem(u"IPM.Note", u"Named");
    m.props.Set(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Project code")}, PropValue::Int32(1));
    m.props.Set(mapi::PropName{mapi::guids::kPsetidTask, uint32_t{0x8102}}, PropValue::Double(0.5));
    store->AddMessage(store->IpmSubtree(), m);
    store->Commit();
  }
  auto store = Store::Open(path_, false);
  ndb::NodeDatabase& db = store->database();
  // The name map node, read as a property context whose binary streams are looked up by ID; a
  // missing stream reads as empty.
  const auto node = db.FindNode(ndb::Nid{0x61});
  ASSERT_TRUE(node);
  const ltp::PropertyMap map = ltp::ReadPropertyContext(db, ltp::NodeData::Read(db, node->data, node->sub));
  const auto stream = [&](uint16_t id) {
    auto it = map.find(id);
    return it == map.end() ? mapi::Bytes{} : *it->second.As<mapi::Bytes>();
  };
  // Stream 3 holds 8-byte entries and stream 4 the strings they point into.
  const mapi::Bytes entries = stream(0x0003), strings = stream(0x0004);
  EXPECT_FALSE(stream(0x0002).empty()) << "a new store lists property sets of its own";
  ASSERT_GE(entries.size() / 8, 7u) << "the names of a new store and the message's two";
  bool sawString = false;
  // Each entry is a 32-bit value, then 16 bits whose low bit marks a string name, then a 16-bit
  // index.
  for (size_t i = 0; i + 8 <= entries.size(); i += 8) {
    const uint32_t value = common::ReadLe<uint32_t>(entries.data() + i);
    const uint16_t guidAndKind = common::ReadLe<uint16_t>(entries.data() + i + 4);
    const uint16_t index = common::ReadLe<uint16_t>(entries.data() + i + 6);
    uint32_t hash = value;
    // For a string name, the value is an offset into the strings stream, where a 32-bit length
    // precedes the name bytes. The hash is the CRC of those bytes, while a numeric name's hash is
    // the value itself.
    if (guidAndKind & 1) {
      sawString = true;
      ASSERT_LE(uint64_t{value} + 4, strings.size());
      const uint32_t length = common::ReadLe<uint32_t>(strings.data() + value);
      ASSERT_LE(uint64_t{value} + 4 + length, strings.size());
      hash = common::RawCrc32(strings.data() + value + 4, length);
    }
    // The bucket is picked by the value, not the hash: value XOR the 16 bits, mod 251, added to
    // 0x1000. For instance, a value of 33026 with 16 bits of 8 gives 33034 % 251 = 153, so stream
    // 0x1099.
    const mapi::Bytes bucket = stream(static_cast<uint16_t>(0x1000 + (value ^ guidAndKind) % 251));
    bool found = false;
    // The bucket must hold an 8-byte record with the same hash, the same 16 bits and the same
    // index.
    for (size_t b = 0; b + 8 <= bucket.size(); b += 8) {
      found |= common::ReadLe<uint32_t>(bucket.data() + b) == hash && common::ReadLe<uint16_t>(bucket.data() + b + 4) == guidAndKind &&
               common::ReadLe<uint16_t>(bucket.data() + b + 6) == index;
    }
    EXPECT_TRUE(found) << "entry " << index;
  }
  // The string-named property guarantees at least one string entry was checked.
  EXPECT_TRUE(sawString);
}

TEST_P(StoreTest, StringsKeepTheirCharactersAsTheFormatAllows) {
  // An ANSI file keeps é and € as Windows-1252 bytes and turns each CJK character, which that code
  // page lacks, into '?'.
  mapi::Message m = MakeItem(u"IPM.Note", u"Caf\u00e9 \u4e2d\u6587 \u20ac");
  // An 8-bit body comes back as Unicode in a Unicode file and unchanged in an ANSI one.
  m.props.Set(mapi::id::kBody, PropValue::String8("Na\xefve"));  // Windows-1252 bytes
  ndb::Nid id;
  {
    auto store = Store::Create(path_, GetParam(), u"Text");
    id = store->AddMessage(store->IpmSubtree(), m);
    store->Commit();
  }
  const mapi::Message back = Store::Open(path_, false)->ReadMessage(id);
  if (GetParam() == ndb::FileFormat::Unicode) {
    EXPECT_EQ(*back.props.Get(mapi::id::kSubject), PropValue::Unicode(u"Caf\u00e9 \u4e2d\u6587 \u20ac"));
    EXPECT_EQ(*back.props.Get(mapi::id::kBody), PropValue::Unicode(u"Na\u00efve"));
  } else {
    EXPECT_EQ(*back.props.Get(mapi::id::kSubject), PropValue::String8("Caf\xe9 ?? \x80"));
    EXPECT_EQ(*back.props.Get(mapi::id::kBody), PropValue::String8("Na\xefve"));
  }
}

TEST_P(StoreTest, MessagesDeclareTheCodePageOfTheirStringsAndHtml) {
  const std::string html = "<p>Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC</p>";
  mapi::Message m = MakeItem(u"IPM.Note", u"Gr\u00FC\u00DFe");
  m.props.Set(mapi::id::kHtml, PropValue::Binary(mapi::Bytes(html.begin(), html.end())));
  // Code page 65001 declares the HTML as UTF-8.
  m.props.Set(mapi::id::kInternetCodepage, PropValue::Int32(65001));
  mapi::Message embedded = MakeItem(u"IPM.Note", u"Inner \u00FC");
  // A bare attachment holding only an embedded message, to show the nested message gets its own
  // code page too.
  m.attachments.push_back({});
  m.attachments.back().embedded = std::make_shared<mapi::Message>(embedded);
  ndb::Nid id;
  {
    auto store = Store::Create(path_, GetParam(), u"Text");
    id = store->AddMessage(store->IpmSubtree(), m);
    store->Commit();
  }
  const mapi::Message back = Store::Open(path_, false)->ReadMessage(id);
  ASSERT_EQ(back.attachments.size(), 1u);
  ASSERT_TRUE(back.attachments[0].embedded);
  const mapi::PropValue* innerCodePage = back.attachments[0].embedded->props.Get(mapi::id::kMessageCodepage);
  if (GetParam() == ndb::FileFormat::Unicode) {
    // Unicode strings need no code page; the HTML keeps its own.
    EXPECT_EQ(back.props.Get(mapi::id::kMessageCodepage), nullptr);
    EXPECT_EQ(innerCodePage, nullptr);
    EXPECT_EQ(*back.props.Get(mapi::id::kHtml), PropValue::Binary(mapi::Bytes(html.begin(), html.end())));
    EXPECT_EQ(*back.props.Get(mapi::id::kInternetCodepage), PropValue::Int32(65001));
  } else {
    // An ANSI file marks the outer and embedded messages 1252. It rewrites each non-ASCII
    // character of the HTML as a decimal reference, ü becoming &#252;, and declares the HTML 1252.
    EXPECT_EQ(*back.props.Get(mapi::id::kMessageCodepage), PropValue::Int32(1252));
    ASSERT_NE(innerCodePage, nullptr);
    EXPECT_EQ(*innerCodePage, PropValue::Int32(1252));
    const std::string ansiHtml = "<p>Gr&#252;&#223;e &#8364;</p>";
    EXPECT_EQ(*back.props.Get(mapi::id::kHtml), PropValue::Binary(mapi::Bytes(ansiHtml.begin(), ansiHtml.end())));
    EXPECT_EQ(*back.props.Get(mapi::id::kInternetCodepage), PropValue::Int32(1252));
  }
}

// Outside style and script elements, every non-ASCII character, one beyond the BMP included,
// becomes a decimal reference, in attribute values too. Inside those elements, matched regardless
// of case, characters become Windows-1252 bytes or '?'. <styles> is not a style element, so its
// content gets references.
TEST(HtmlInAnsiCodePage, CharactersBeyondAsciiBecomeReferencesOutsideScriptsAndStyles) {
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"<p>plain</p>", "<p>plain</p>"},
      {"<p>\xC3\xBC \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80</p>", "<p>&#252; &#8364; &#20013; &#128512;</p>"},
      {"<a title=\"\xC3\xA9\">x</a>", "<a title=\"&#233;\">x</a>"},
      {"<STYLE>p{content:\"\xC3\xBC\xE4\xB8\xAD\"}</Style>\xC3\xBC", "<STYLE>p{content:\"\xFC?\"}</Style>&#252;"},
      {"<script type=x>\xE2\x82\xAC</script>\xE2\x82\xAC", "<script type=x>\x80</script>&#8364;"},
      {"<styles>\xC3\xBC</styles>", "<styles>&#252;</styles>"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlInAnsiCodePage(c.utf8), c.ansi) << c.utf8;
}

// Only the charset parameter of a Content-Type field in the header section becomes an unquoted
// windows-1252, whatever its case, spacing, quoting or folding. A charset= inside another quoted
// parameter, other fields, and anything after the blank line stay as they are. An empty or
// unterminated charset at the end is replaced, while an unterminated quote in another parameter is
// left alone.
TEST(HeadersInAnsiCodePage, ContentTypeFieldsNameWindows1252) {
  const struct {
    const char* headers;
    const char* ansi;
  } cases[] = {
      {"Content-Type: text/plain; charset=utf-8\r\n", "Content-Type: text/plain; charset=windows-1252\r\n"},
      {"content-type : text/plain;\r\n CHARSET = \"UTF-8\" ; format=flowed\r\n",
       "content-type : text/plain;\r\n CHARSET = windows-1252 ; format=flowed\r\n"},
      {"Content-Type: text/plain; name=\"a;charset=b\"; charset=\"x\\\"y\"\r\nX: 1\r\n",
       "Content-Type: text/plain; name=\"a;charset=b\"; charset=windows-1252\r\nX: 1\r\n"},
      {"Content-Type: multipart/mixed; boundary=\"b\"\r\n", "Content-Type: multipart/mixed; boundary=\"b\"\r\n"},
      {"X-Charset: charset=utf-8\r\nSubject: charset=utf-8\r\n", "X-Charset: charset=utf-8\r\nSubject: charset=utf-8\r\n"},
      {"Subject: x\r\n\r\nContent-Type: text/plain; charset=utf-8\r\n",
       "Subject: x\r\n\r\nContent-Type: text/plain; charset=utf-8\r\n"},
      {"Content-Type: text/plain; charset=", "Content-Type: text/plain; charset=windows-1252"},
      {"Content-Type: text/plain; charset=\"utf-8\\", "Content-Type: text/plain; charset=windows-1252"},
      {"Content-Type: text/plain; format=\"a;\\", "Content-Type: text/plain; format=\"a;\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(HeadersInAnsiCodePage(c.headers), c.ansi) << c.headers;
}

TEST_P(StoreTest, DamagedStoresFailWithAnError) {
  // A store holding a message, dropped without Commit, is cut to half its size and then to 100
  // bytes; either cut must make Open throw.
  Store::Create(path_, GetParam(), u"Mail")->AddMessage(ndb::Nid{0x8022}, SampleMessages()[0]);
  const auto size = std::filesystem::file_size(path_);
  std::filesystem::resize_file(path_, size / 2);
  EXPECT_THROW(Store::Open(path_, false), std::runtime_error);
  std::filesystem::resize_file(path_, 100);
  EXPECT_THROW(Store::Open(path_, false), std::runtime_error);
  auto store = Store::Create(dir_.File("fine.pst"), GetParam(), u"Mail");
  // In an intact store, an ID it does not hold throws MessagingError whether read as a message or
  // as a folder.
  EXPECT_THROW(store->ReadMessage(ndb::Nid{0x200004}), MessagingError);
  EXPECT_THROW(store->Folder(ndb::Nid{0x200004}), MessagingError);
}

// Test names end in /Unicode or /Ansi.
INSTANTIATE_TEST_SUITE_P(Formats, StoreTest, ::testing::Values(ndb::FileFormat::Unicode, ndb::FileFormat::Ansi),
                         [](const auto& info) { return info.param == ndb::FileFormat::Unicode ? "Unicode" : "Ansi"; });

}  // namespace
}  // namespace pst::messaging

// Folder tables that grow over many commits are written a few blocks at a time: rows go at the
// end of the row matrix and the row index, changed hierarchy rows are rewritten where they are.
// The tables must read back whole, in our reader and in readers of others.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/pst/ltp/table_context.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/tests/reader_runs.h"
#include "formats/pst/messaging/tests/sample_messages.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::messaging {
namespace {

namespace fs = std::filesystem;

// Past a block of rows, past a leaf of the row index (447 Unicode, 596 ANSI records) and past
// the heap's first bitmap page.
constexpr int kMessages = 620;
constexpr int kSiblings = 70;  // enough for the parent's hierarchy rows to leave its heap
constexpr int kTarget = 35;
constexpr int kRenamed = 10;
constexpr int kLongSubjectAt = 300;

std::u16string Subject(int i) {
  if (i == kLongSubjectAt) return std::u16string(4000, u'L');  // a cell too large for the heap
  return u"Appended " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
         mapi::Utf8ToUtf16(std::to_string(i)) + u" " + std::u16string(150, u'x');
}

std::u16string SiblingName(int i) { return u"Sibling " + mapi::Utf8ToUtf16(std::to_string(i)); }

ltp::TableContent ReadTable(Store& store, ndb::Nid nid) {
  const auto node = store.database().FindNode(nid);
  EXPECT_TRUE(node);
  if (!node) return {};
  return ltp::ReadTableContext(store.database(), ltp::NodeData::Read(store.database(), node->data, node->sub));
}

const ltp::PropertyMap* RowOf(const ltp::TableContent& table, ndb::Nid id) {
  for (const auto& row : table.rows) {
    if (*row.at(ltp::kRowIdProp).As<int32_t>() == static_cast<int32_t>(id.value)) return &row;
  }
  return nullptr;
}

std::u16string TextOf(const ltp::PropertyMap& row, uint16_t id) {
  auto it = row.find(id);
  if (it == row.end()) return {};
  if (const auto* u = it->second.As<std::u16string>()) return *u;
  if (const auto* a = it->second.As<std::string>()) return mapi::Utf8ToUtf16(*a);
  return {};
}

class AppendedRowsTest : public ::testing::TestWithParam<ndb::FileFormat> {
 protected:
  testing::TempDir dir_;
  std::string path_ = dir_.File("appended.pst");
};

TEST_P(AppendedRowsTest, RowsAddedOverManyCommitsReadBackWhole) {
  std::vector<ndb::Nid> siblings, added;
  {
    auto store = Store::Create(path_, GetParam(), u"Mail");
    for (int i = 0; i < kSiblings; ++i) siblings.push_back(store->CreateFolder(store->IpmSubtree(), SiblingName(i), u"IPF.Note"));
    store->Commit();
    for (int i = 0; i < kMessages; ++i) {
      added.push_back(store->AddMessage(siblings[kTarget], MakeItem(u"IPM.Note", Subject(i))));
      if (i == kMessages / 2) store->RenameFolder(siblings[kRenamed], u"Renamed midway");
      store->Commit();
    }
  }
  auto store = Store::Open(path_, false);
  EXPECT_EQ(store->Check(), std::vector<std::string>{});
  EXPECT_EQ(store->Messages(siblings[kTarget]), added);
  EXPECT_EQ(store->Folder(siblings[kTarget]).contentCount, kMessages);

  const ltp::TableContent contents = ReadTable(*store, siblings[kTarget].WithType(ndb::NidType::ContentsTable));
  ASSERT_EQ(contents.rows.size(), added.size());
  for (int i = 0; i < kMessages; ++i) {
    const ltp::PropertyMap* row = RowOf(contents, added[i]);
    ASSERT_TRUE(row) << i;
    EXPECT_EQ(TextOf(*row, mapi::id::kSubject), Subject(i)) << i;
  }
  const ltp::TableContent hierarchy = ReadTable(*store, store->IpmSubtree().WithType(ndb::NidType::HierarchyTable));
  const ltp::PropertyMap* target = RowOf(hierarchy, siblings[kTarget]);
  ASSERT_TRUE(target);
  EXPECT_EQ(*target->at(mapi::id::kContentCount).As<int32_t>(), kMessages);
  EXPECT_EQ(TextOf(*target, mapi::id::kDisplayName), SiblingName(kTarget));
  const ltp::PropertyMap* renamed = RowOf(hierarchy, siblings[kRenamed]);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(TextOf(*renamed, mapi::id::kDisplayName), u"Renamed midway");
  store.reset();

  const fs::path readpst = dir_.path() / "readpst";
  ASSERT_EQ(RunReadpst(readpst, path_), 0);
  const std::string text = FolderText(readpst / "Mail" / mapi::Utf16ToUtf8(SiblingName(kTarget)));
  for (int i = 0; i < kMessages; ++i) {
    if (i == kLongSubjectAt) continue;
    EXPECT_NE(text.find("Subject: " + mapi::Utf16ToUtf8(Subject(i))), std::string::npos) << i;
  }
  // pst-extractor lists a folder's messages from its contents table; it reads Unicode files only
  // (see the plain store test).
  if (GetParam() == ndb::FileFormat::Unicode) {
    const std::string listed = ListWithPstExtractor(path_);
    for (int i = 0; i < kMessages; ++i) {
      const std::string line = "\nTop of Personal Folders/" + mapi::Utf16ToUtf8(SiblingName(kTarget)) + ": " +
                               mapi::Utf16ToUtf8(Subject(i)) + "\n";
      EXPECT_NE(listed.find(line), std::string::npos) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, AppendedRowsTest, ::testing::Values(ndb::FileFormat::Unicode, ndb::FileFormat::Ansi),
                         [](const auto& info) { return info.param == ndb::FileFormat::Unicode ? "Unicode" : "Ansi"; });

}  // namespace
}  // namespace pst::messaging

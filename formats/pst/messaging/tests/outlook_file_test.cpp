// A file Outlook wrote: we walk and read it all, add to it, and everything old stays, to us and
// to the independent readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/tests/reader_runs.h"
#include "formats/pst/messaging/tests/sample_messages.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::messaging {
namespace {

namespace fs = std::filesystem;

// The fixtures directory is given by a definition made at build time.
const fs::path kFixture = fs::path(TIDEMARK_FIXTURES) / "outlook-written-enron.pst";

// Subjects of every message below the folder, in walk order.
void Walk(Store& store, ndb::Nid folder, std::vector<std::u16string>& subjects) {
  // Depth first: a folder's messages come before those of its sub-folders, each in the order the
  // store lists them.
  for (ndb::Nid id : store.Messages(folder)) {
    subjects.push_back(store.ReadMessage(id).props.GetString(mapi::id::kSubject));
  }
  for (const FolderInfo& sub : store.SubFolders(folder)) Walk(store, sub.id, subjects);
}

class OutlookFileTest : public ::testing::Test {
 protected:
  // Each test works on a copy, so the fixture itself is never written. The copy is made
  // owner-writable because it may carry the fixture's permissions.
  void SetUp() override {
    fs::copy_file(kFixture, path_);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  }
  testing::TempDir dir_;
  std::string path_ = dir_.File("outlook.pst");
};

TEST_F(OutlookFileTest, EveryFolderAndMessageReads) {
  auto store = Store::Open(path_, false);
  EXPECT_EQ(store->DisplayName(), u"Personal folders");
  const auto lokay = store->FindSubFolder(store->IpmSubtree(), u"lokay-m");
  ASSERT_TRUE(lokay);
  ASSERT_TRUE(store->FindSubFolder(*lokay, u"MLOKAY (Non-Privileged)"));
  std::vector<std::u16string> subjects;
  Walk(*store, store->RootFolder(), subjects);
  // The count covers every folder reached from the root, not only the IPM subtree.
  EXPECT_EQ(subjects.size(), 71u);
  EXPECT_NE(std::find(subjects.begin(), subjects.end(), u"New OBA's"), subjects.end());
}

TEST_F(OutlookFileTest, AddingKeepsEveryOldItem) {
  std::vector<std::u16string> before;
  {
    // Each store lives in its own block, so it is closed before the file is opened again.
    auto store = Store::Open(path_, false);
    Walk(*store, store->RootFolder(), before);
  }
  const auto samples = SampleMessages();
  ndb::Nid added;
  {
    auto store = Store::Open(path_, true);
    const auto lokay = store->FindSubFolder(store->IpmSubtree(), u"lokay-m");
    ASSERT_TRUE(lokay);
    const ndb::Nid folder = store->CreateFolder(*lokay, u"Imported", u"IPF.Note");
    added = store->AddMessage(folder, samples[0]);
    store->Commit();
  }
  auto store = Store::Open(path_, false);
  std::vector<std::u16string> after;
  Walk(*store, store->RootFolder(), after);
  // Exactly one more message, and every earlier subject must still be found after the addition.
  ASSERT_EQ(after.size(), before.size() + 1);
  for (const auto& subject : before) EXPECT_NE(std::find(after.begin(), after.end(), subject), after.end());
  // Compared with Unicode string handling, so the fixture is expected to be a Unicode file.
  ExpectSameMessage(samples[0], store->ReadMessage(added), ndb::FileFormat::Unicode);
  for (const std::string& problem : store->Check()) {
    // Outlook leaves space marked in use that nothing refers to; anything else is damage, or
    // a heap we rewrote otherwise than Outlook lays it out.
    EXPECT_NE(problem.find("that nothing uses"), std::string::npos) << problem;
  }

  const std::string out = (dir_.path() / "pff").string();
  // pffexport must place the new message under the path its folder names give.
  ASSERT_EQ(RunQuietly("pffexport -m all -t '" + out + "' '" + path_ + "'"), 0);
  EXPECT_TRUE(fs::exists(fs::path(out + ".export") / "Top of Personal Folders" / "lokay-m" / "Imported" / "Message00001"));

  const fs::path readpst = dir_.path() / "readpst";
  ASSERT_EQ(RunReadpst(readpst, path_), 0);
  const fs::path lokay = readpst / "Personal folders" / "lokay-m";
  // readpst numbers its files its own way, so a folder's files are searched together. On failure,
  // the listing shows what readpst wrote.
  EXPECT_NE(FolderText(lokay / "Imported").find("Subject: Quarterly figures"), std::string::npos) << Listing(readpst);
  EXPECT_NE(FolderText(lokay / "MLOKAY (Non-Privileged)" / "TW-Commercial Group").find("Subject: New OBA's"),
            std::string::npos);

  const std::string listed = ListWithPstExtractor(path_);
  // Lines are matched whole, newlines included, so the subject must follow its exact folder path.
  EXPECT_NE(listed.find("\nTop of Personal Folders/lokay-m/Imported: Quarterly figures\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\nTop of Personal Folders/lokay-m/MLOKAY (Non-Privileged)/TW-Commercial Group: New OBA's\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pst::messaging

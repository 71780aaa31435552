// A file Outlook wrote: we walk and read it all, add to it, and everything old stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/tests/sample_messages.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::messaging {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(TIDEMARK_FIXTURES) / "outlook-written-enron.pst";

// Subjects of every message below the folder, in walk order.
void Walk(Store& store, ndb::Nid folder, std::vector<std::u16string>& subjects) {
  for (ndb::Nid id : store.Messages(folder)) {
    subjects.push_back(store.ReadMessage(id).props.GetString(mapi::id::kSubject));
  }
  for (const FolderInfo& sub : store.SubFolders(folder)) Walk(store, sub.id, subjects);
}

class OutlookFileTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(subjects.size(), 71u);
  EXPECT_NE(std::find(subjects.begin(), subjects.end(), u"New OBA's"), subjects.end());
}

TEST_F(OutlookFileTest, AddingKeepsEveryOldItem) {
  std::vector<std::u16string> before;
  {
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
  ASSERT_EQ(after.size(), before.size() + 1);
  for (const auto& subject : before) EXPECT_NE(std::find(after.begin(), after.end(), subject), after.end());
  ExpectSameMessage(samples[0], store->ReadMessage(added), ndb::FileFormat::Unicode);
  for (const std::string& problem : store->database().Check()) {
    // Outlook leaves space marked in use that nothing refers to; anything else is damage.
    EXPECT_NE(problem.find("that nothing uses"), std::string::npos) << problem;
  }
  const std::string out = (dir_.path() / "pff").string();
  ASSERT_EQ(std::system(("pffexport -m all -t '" + out + "' '" + path_ + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(fs::exists(fs::path(out + ".export") / "Top of Personal Folders" / "lokay-m" / "Imported" / "Message00001"));
}

}  // namespace
}  // namespace pst::messaging

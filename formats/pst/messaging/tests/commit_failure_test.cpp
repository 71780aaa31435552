// A disk that fills during a session on an existing store: the commits and reads it makes fail
// lose nothing earlier commits wrote and leave the file sound, and once there is room again the
// next commit writes every item the session still holds, also in a session whose writes went out
// on a thread of their own. Our reader, pffexport and readpst then find every item placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/tests/reader_runs.h"
#include "formats/pst/messaging/tests/sample_messages.h"
#include "formats/pst/testing/full_disk.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::messaging {
namespace {

namespace fs = std::filesystem;

// Enough nodes and blocks for both B-trees to have pages below their roots, which a new session
// reads only when it first needs them; the first folder holds enough items for its contents
// table to keep its rows in blocks of their own, which commits add to in place.
constexpr int kFolders = 12;
constexpr int kEarlierItems = 4;       // per folder, from an earlier session
constexpr int kEarlierInFirst = 60;
constexpr int kNewItems = 5;           // per folder, in the session the disk fills up in
constexpr int kCommitEvery = 7;        // items, as a run commits now and then

std::u16string FolderName(int f) { return u"Folder " + mapi::Utf8ToUtf16(std::to_string(f)); }
std::u16string Subject(int f, int i) {
  return u"Item " + mapi::Utf8ToUtf16(std::to_string(f) + "." + std::to_string(i));
}

mapi::Message Item(int f, int i) {
  mapi::Message m = MakeItem(u"IPM.Note", Subject(f, i));
  m.attachments.push_back(MakeFile(u"data.bin", Pattern(3000 + 700 * static_cast<size_t>(i), static_cast<uint8_t>(f))));
  return m;
}

struct FullDiskCase {
  const char* name;
  ndb::FileFormat format;
  uint64_t (*base)(const std::string&);
  uint64_t room;  // bytes past the base the disk still takes
  // Items of tens of kilobytes the session commits before the disk fills: past a megabyte, its
  // writes go out on a thread of their own.
  int largeItemsBefore = 0;
};

constexpr int kFirstLargeItem = 100;

class CommitFailureTest : public ::testing::TestWithParam<FullDiskCase> {
 protected:
  void SetUp() override {
    auto store = Store::Create(path_, GetParam().format, u"Mail");
    for (int f = 0; f < kFolders; ++f) {
      const ndb::Nid folder = store->CreateFolder(store->IpmSubtree(), FolderName(f), u"IPF.Note");
      for (int i = 0; i < (f == 0 ? kEarlierInFirst : kEarlierItems); ++i) placed_.insert(AddTo(*store, folder, f, i));
    }
    store->Commit();
  }

  std::u16string AddTo(Store& store, ndb::Nid folder, int f, int i) {
    store.AddMessage(folder, Item(f, i));
    return Subject(f, i);
  }

  // Every item of every folder, as our reader finds them; each once, as the folder counts them.
  std::set<std::u16string> Found(Store& store) {
    std::set<std::u16string> found;
    for (const FolderInfo& folder : store.SubFolders(store.IpmSubtree())) {
      const std::vector<ndb::Nid> ids = store.Messages(folder.id);
      EXPECT_EQ(std::set<ndb::Nid>(ids.begin(), ids.end()).size(), ids.size()) << mapi::Utf16ToUtf8(folder.name);
      EXPECT_EQ(folder.contentCount, static_cast<int32_t>(ids.size())) << mapi::Utf16ToUtf8(folder.name);
      for (ndb::Nid id : ids) {
        const std::u16string subject = store.ReadMessage(id).props.GetString(mapi::id::kSubject);
        EXPECT_TRUE(subject.rfind(u"Item " + folder.name.substr(7) + u".", 0) == 0) << mapi::Utf16ToUtf8(subject);
        found.insert(subject);
      }
    }
    return found;
  }

  // The file as it is on disk has no damage and holds every item placed_ holds, and none but the
  // items tried besides.
  void ExpectPlacedItemsOnDisk() {
    auto store = Store::Open(path_, false);
    EXPECT_EQ(pst::testing::DamageBeyondWaste(store->Check()), std::vector<std::string>{});
    const std::set<std::u16string> found = Found(*store);
    for (const std::u16string& subject : placed_) EXPECT_TRUE(found.count(subject)) << mapi::Utf16ToUtf8(subject);
    // An item whose placement failed after its node went in may be there too; nothing else may.
    for (const std::u16string& subject : found) {
      EXPECT_TRUE(placed_.count(subject) || tried_.count(subject)) << mapi::Utf16ToUtf8(subject);
    }
  }

  testing::TempDir dir_;
  std::string path_ = dir_.File("full.pst");
  std::set<std::u16string> placed_, tried_;
};

TEST_P(CommitFailureTest, WhatFailedToCommitIsCommittedWholeOnceThereIsRoom) {
  {
    // A session as a run has it: folders looked up by name when their items come.
    auto store = Store::Open(path_, true);
    const ndb::Nid top = store->IpmSubtree();
    for (int k = 0; k < GetParam().largeItemsBefore; ++k) {
      const int f = k % kFolders;
      placed_.insert(AddTo(*store, *store->FindSubFolder(top, FolderName(f)), f, kFirstLargeItem + k));
    }
    store->Commit();
    const uint64_t limit = GetParam().base(path_) + GetParam().room;
    std::vector<std::u16string> held;
    int failedCommits = 0;
    {
      const pst::testing::FileSizeLimit full(limit);
      int added = 0;
      for (int i = kEarlierInFirst; i < kEarlierInFirst + kNewItems; ++i) {
        for (int f = 0; f < kFolders; ++f) {
          tried_.insert(Subject(f, i));
          try {
            const auto folder = store->FindSubFolder(top, FolderName(f));
            ASSERT_TRUE(folder) << mapi::Utf16ToUtf8(FolderName(f));
            held.push_back(AddTo(*store, *folder, f, i));
          } catch (const std::exception&) {
            // A read or write the full disk refused: the item is not placed.
          }
          if (++added % kCommitEvery != 0) continue;
          try {
            store->Commit();
            placed_.insert(held.begin(), held.end());
            held.clear();
          } catch (const std::exception&) {
            ++failedCommits;
            // As a crash right now would leave it.
            ExpectPlacedItemsOnDisk();
          }
        }
      }
    }
    EXPECT_GT(failedCommits, 0) << "the disk never filled";
    // Room again: the held items go in with the next commit.
    ASSERT_NO_THROW(store->Commit());
    placed_.insert(held.begin(), held.end());
    EXPECT_EQ(pst::testing::DamageBeyondWaste(store->Check()), std::vector<std::string>{});
  }

  ExpectPlacedItemsOnDisk();

  const fs::path pff = dir_.path() / "pff";
  ASSERT_EQ(RunQuietly("pffexport -q -t '" + pff.string() + "' '" + path_ + "'"), 0);
  const fs::path readpst = dir_.path() / "readpst";
  ASSERT_EQ(RunReadpst(readpst, path_), 0);
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = mapi::Utf16ToUtf8(FolderName(f));
    std::string pffText;
    const fs::path pffFolder = fs::path(pff.string() + ".export") / "Top of Personal Folders" / folder;
    if (fs::exists(pffFolder)) {
      for (const auto& entry : fs::recursive_directory_iterator(pffFolder)) {
        if (entry.is_regular_file() && entry.path().filename() == "OutlookHeaders.txt") pffText += Slurp(entry.path());
      }
    }
    const std::string readpstText = FolderText(readpst / "Mail" / folder);
    for (const std::u16string& subject : placed_) {
      const std::string text = mapi::Utf16ToUtf8(subject);
      if (text.rfind("Item " + std::to_string(f) + ".", 0) != 0) continue;
      EXPECT_NE(pffText.find(text + "\n"), std::string::npos) << "pffexport: " << text;
      EXPECT_NE(readpstText.find("Subject: " + text + "\n"), std::string::npos) << "readpst: " << text;
    }
  }
}

struct InPlaceCase {
  const char* name;
  bool discardWhatFailed;  // else the next commit writes it
  uint64_t step;           // between the limits tried
};

class CommitFailureInPlaceTest : public ::testing::TestWithParam<InPlaceCase> {};

// A folder whose contents table keeps its rows in blocks of their own gets its new rows added in
// place; the disk fills at every point of that in turn. The rows of the items a failed commit
// held go in once with the next commit, or never once discarded; the folder counts what it holds,
// and no failed read or write leaves the file counting blocks wrong.
TEST_P(CommitFailureInPlaceTest, NewRowsGoInOnceWhereverTheDiskFills) {
  constexpr int kEarlier = 80;
  constexpr int kAdded = 12;
  constexpr int kEvery = 4;
  constexpr uint64_t kLastRoom = 40960;
  testing::TempDir dir;
  const std::string earlier = dir.File("earlier.pst");
  ndb::Nid folder;
  {
    auto store = Store::Create(earlier, ndb::FileFormat::Unicode, u"Mail");
    folder = store->CreateFolder(store->IpmSubtree(), FolderName(0), u"IPF.Note");
    for (int i = 0; i < kEarlier; ++i) store->AddMessage(folder, MakeItem(u"IPM.Note", Subject(0, i)));
    store->Commit();
  }
  const uint64_t usedEnd = pst::testing::UsedEnd(earlier);
  int failedCommits = 0;
  for (uint64_t room = 0; room <= kLastRoom; room += GetParam().step) {
    SCOPED_TRACE("room " + std::to_string(room));
    const std::string path = dir.File("full.pst");
    fs::copy_file(earlier, path, fs::copy_options::overwrite_existing);
    std::set<std::u16string> placed, discarded;
    {
      auto store = Store::Open(path, true);
      store->Folder(folder);
      std::vector<std::u16string> held;
      {
        const pst::testing::FileSizeLimit full(usedEnd + room);
        for (int i = kEarlier; i < kEarlier + kAdded; ++i) {
          try {
            mapi::Message item = MakeItem(u"IPM.Note", Subject(0, i));
            item.attachments.push_back(MakeFile(u"data.bin", Pattern(2000, 1)));
            store->AddMessage(folder, item);
            held.push_back(Subject(0, i));
          } catch (const std::exception&) {
          }
          if ((i + 1) % kEvery != 0) continue;
          try {
            store->Commit();
            placed.insert(held.begin(), held.end());
            held.clear();
          } catch (const std::exception&) {
            ++failedCommits;
            if (GetParam().discardWhatFailed) {
              store->DiscardUncommittedMessages(folder);
              discarded.insert(held.begin(), held.end());
              held.clear();
            }
          }
          EXPECT_EQ(store->Folder(folder).contentCount, static_cast<int32_t>(kEarlier + placed.size() + held.size()));
        }
      }
      store->AddMessage(folder, MakeItem(u"IPM.Note", u"After the room"));
      held.push_back(u"After the room");
      ASSERT_NO_THROW(store->Commit());
      placed.insert(held.begin(), held.end());
    }
    auto store = Store::Open(path, false);
    EXPECT_EQ(pst::testing::DamageBeyondWaste(store->Check()), std::vector<std::string>{});
    const std::vector<ndb::Nid> ids = store->Messages(folder);
    EXPECT_EQ(std::set<ndb::Nid>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(store->Folder(folder).contentCount, static_cast<int32_t>(ids.size()));
    std::set<std::u16string> found;
    for (ndb::Nid id : ids) found.insert(store->ReadMessage(id).props.GetString(mapi::id::kSubject));
    for (const std::u16string& subject : placed) EXPECT_TRUE(found.count(subject)) << mapi::Utf16ToUtf8(subject);
    for (const std::u16string& subject : discarded) EXPECT_FALSE(found.count(subject)) << mapi::Utf16ToUtf8(subject);
    if (GetParam().discardWhatFailed) {
      EXPECT_EQ(found.size(), kEarlier + placed.size());
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(failedCommits, 0) << "the disk never filled";
}

INSTANTIATE_TEST_SUITE_P(FailedCommits, CommitFailureInPlaceTest,
                         ::testing::Values(InPlaceCase{"KeptForTheNextCommit", false, 512},
                                           InPlaceCase{"Discarded", true, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Limits, CommitFailureTest,
    ::testing::Values(FullDiskCase{"NoRoomUnicode", ndb::FileFormat::Unicode, pst::testing::FreeSpaceStart, 0},
                      FullDiskCase{"NoRoomAnsi", ndb::FileFormat::Ansi, pst::testing::FreeSpaceStart, 0},
                      FullDiskCase{"RoomForSomeUnicode", ndb::FileFormat::Unicode, pst::testing::FreeSpaceStart, 40000},
                      FullDiskCase{"RoomBelowTheDataEndAnsi", ndb::FileFormat::Ansi, pst::testing::UsedEnd, 0},
                      FullDiskCase{"RoomPastTheDataEndUnicode", ndb::FileFormat::Unicode, pst::testing::UsedEnd, 150000},
                      FullDiskCase{"NoRoomAfterAMegabyteAnsi", ndb::FileFormat::Ansi, pst::testing::FreeSpaceStart, 0, 16},
                      FullDiskCase{"RoomForSomeAfterAMegabyteUnicode", ndb::FileFormat::Unicode, pst::testing::FreeSpaceStart,
                                   40000, 16}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pst::messaging

#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "common/testing/file_size_limit.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// What a folder holds, name to content, hidden files included.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    contents[entry.path().filename().string()] = bytes.str();
  }
  return contents;
}

void Put(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "atomic-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

struct UserFilesCase {
  const char* name;
  bool targetThere;
  bool diskFull;
  Durability durability;
};

class UserFilesBesideTest : public AtomicFileTest, public ::testing::WithParamInterface<UserFilesCase> {};

// The user's own files beside the target, under any name a writer might pick for its work, stay
// as they were whether the write succeeds or fails; the write leaves nothing else behind.
TEST_P(UserFilesBesideTest, StayAsTheyWereAndNothingElseIsLeft) {
  const UserFilesCase& c = GetParam();
  const fs::path target = folder_ / "Report.msg";
  std::map<std::string, std::string> expected{{"Report.msg.new", "the user's own .new"},
                                              {".Report.msg.new", "the user's own hidden file"},
                                              {"Report.msg.tmp", "the user's own .tmp"},
                                              {"Report.msg~", "the user's own backup"}};
  if (c.targetThere) expected["Report.msg"] = "the earlier report";
  for (const auto& [name, content] : expected) Put(folder_ / name, content);
  const std::string content(64 * 1024, 'r');
  if (c.diskFull) {
    const testing::FileSizeLimit full(content.size() / 2);
    EXPECT_THROW(WriteFileAtomically(target.string(), content, 0666, c.durability), std::system_error);
  } else {
    WriteFileAtomically(target.string(), content, 0666, c.durability);
    expected["Report.msg"] = content;
  }
  EXPECT_EQ(Contents(folder_), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, UserFilesBesideTest,
    ::testing::Values(UserFilesCase{"NewFile", false, false, Durability::kWhole},
                      UserFilesCase{"NewFileFlushed", false, false, Durability::kFlushed},
                      UserFilesCase{"Replacing", true, false, Durability::kWhole},
                      UserFilesCase{"ReplacingFlushed", true, false, Durability::kFlushed},
                      UserFilesCase{"NewFileOnAFullDisk", false, true, Durability::kWhole},
                      UserFilesCase{"ReplacingOnAFullDisk", true, true, Durability::kFlushed}),
    [](const auto& info) { return std::string(info.param.name); });

// Writers that take turns under a lock share one name beside, and take over what a writer killed
// before its rename left there.
TEST_F(AtomicFileTest, ASharedNameLeftByAKilledWriterIsTakenOver) {
  const fs::path target = folder_ / "settings.json";
  Put(target, "old settings");
  Put(folder_ / "settings.json.new", "half of a killed writer's sett");
  WriteFileAtomically(target.string(), "new settings", 0600, Durability::kFlushed,
                      (folder_ / "settings.json.new").string());
  EXPECT_EQ(Contents(folder_), (std::map<std::string, std::string>{{"settings.json", "new settings"}}));
}

// The new file's mode is the one asked for, less what the umask takes, for a new file and for
// one that replaces another of other permissions.
TEST_F(AtomicFileTest, TheFileGetsTheModeAskedForLessTheUmask) {
  const mode_t mask = ::umask(0027);
  const fs::path fresh = folder_ / "fresh.eml";
  const fs::path replaced = folder_ / "replaced.eml";
  Put(replaced, "old");
  fs::permissions(replaced, fs::perms::owner_read);
  WriteFileAtomically(fresh.string(), "new", 0666, Durability::kWhole);
  WriteFileAtomically(replaced.string(), "new", 0666, Durability::kWhole);
  ::umask(mask);
  for (const fs::path& path : {fresh, replaced}) {
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640)) << path;
    EXPECT_EQ(Contents(folder_)[path.filename().string()], "new");
  }
}

struct NewFileCase {
  const char* name;
  // What is at the path before: nothing, a file, or a link to a file outside.
  const char* before;
  // The fill fails after writing half.
  bool fillFails;
  // What the folder holds after; "<outside>" stands for the link.
  std::map<std::string, std::string> after;
  bool throws;
};

class NewFileTest : public AtomicFileTest, public ::testing::WithParamInterface<NewFileCase> {};

// A new file is whole under its name or not there, and nothing already there is replaced or
// written through.
TEST_P(NewFileTest, IsWholeOrAbsentAndReplacesNothing) {
  const NewFileCase& c = GetParam();
  const fs::path target = folder_ / "a.bin";
  const fs::path outside = folder_.string() + "-outside";
  Put(outside, "outside");
  if (std::string(c.before) == "file") Put(target, "earlier");
  if (std::string(c.before) == "link") fs::create_symlink(outside, target);
  const auto fill = [&c](const auto& append) {
    append("first half, ");
    if (c.fillFails) throw std::system_error(EIO, std::generic_category(), "cannot read");
    append("second half");
  };
  if (c.throws) {
    EXPECT_THROW(CreateFileAtomically(target.string(), fill, 0666, Durability::kWhole), std::system_error);
  } else {
    CreateFileAtomically(target.string(), fill, 0666, Durability::kWhole);
  }
  std::map<std::string, std::string> contents = Contents(folder_);
  if (fs::is_symlink(target)) contents["a.bin"] = "<link>";
  EXPECT_EQ(contents, c.after);
  EXPECT_EQ(Contents(outside.parent_path())[outside.filename().string()], "outside");
  fs::remove(outside);
}

INSTANTIATE_TEST_SUITE_P(
    Creates, NewFileTest,
    ::testing::Values(NewFileCase{"New", "none", false, {{"a.bin", "first half, second half"}}, false},
                      NewFileCase{"FillFails", "none", true, {}, true},
                      NewFileCase{"NameTaken", "file", false, {{"a.bin", "earlier"}}, true},
                      NewFileCase{"NameIsALink", "link", false, {{"a.bin", "<link>"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace common

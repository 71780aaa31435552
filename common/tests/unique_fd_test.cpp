#include "common/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace common {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// The two ends of a fresh pipe; the test owns them through UniqueFd only.
std::pair<int, int> Pipe() {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  return {ends[0], ends[1]};
}

TEST(UniqueFd, AMovedDescriptorIsClosedOnceByItsLastOwner) {
  auto [readEnd, writeEnd] = Pipe();
  {
    UniqueFd first(readEnd);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());
    { UniqueFd third(std::move(second)); EXPECT_EQ(third.get(), readEnd); }
    // Closed by the third owner; the two moved-from owners must not close the number again,
    // which by now may name another file.
    EXPECT_FALSE(IsOpen(readEnd));
    EXPECT_EQ(::dup2(writeEnd, readEnd), readEnd);  // the number reused
  }
  EXPECT_TRUE(IsOpen(readEnd));
  ::close(readEnd);
  ::close(writeEnd);
}

TEST(UniqueFd, AssigningClosesWhatWasHeldAndReleaseHandsOn) {
  auto [readEnd, writeEnd] = Pipe();
  UniqueFd owner(readEnd);
  owner = UniqueFd(writeEnd);
  EXPECT_FALSE(IsOpen(readEnd));
  EXPECT_EQ(owner.Release(), writeEnd);
  EXPECT_TRUE(IsOpen(writeEnd));
  EXPECT_TRUE(owner.Close());  // holds nothing now
  UniqueFd again(writeEnd);
  EXPECT_TRUE(again.Close());
  EXPECT_FALSE(IsOpen(writeEnd));
  EXPECT_FALSE(again.valid());
}

}  // namespace
}  // namespace common

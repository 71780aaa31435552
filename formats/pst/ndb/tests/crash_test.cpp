// A writer killed at any moment leaves a file that opens, passes its checks and holds exactly
// what some commit put there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "formats/pst/ndb/node_database.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::ndb {
namespace {

// A crash may leave space marked in use that nothing refers to (never the reverse); every
// other finding of the checker is damage.
std::vector<std::string> Damage(NodeDatabase& db) {
  std::vector<std::string> out;
  for (const std::string& problem : db.Check()) {
    if (problem.find("that nothing uses") == std::string::npos) out.push_back(problem);
  }
  return out;
}

std::vector<uint8_t> Content(uint32_t index) {
  return std::vector<uint8_t>(1000 + index * 37 % 20000, static_cast<uint8_t>(index));
}

// Commit k adds node k and replaces node k-1's data, so a torn commit would show as a
// missing node, a stale replacement or a failed check.
[[noreturn]] void WriteForever(const std::string& path, int readyPipe) {
  auto db = NodeDatabase::Open(path, true);
  for (uint32_t k = 1;; ++k) {
    const auto data = Content(k);
    db->PutNode({Nid::Make(NidType::Internal, k), db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
    if (k > 1) {
      const auto again = Content(k + 100000);  // node k-1 gets Content((k-1) + 1 + 100000)
      db->PutNode({Nid::Make(NidType::Internal, k - 1), db->WriteStream(again.data(), again.size()), Bid{}, Nid{}});
    }
    db->Commit();
    if (k == 5) {
      const char ready = 1;
      if (write(readyPipe, &ready, 1) != 1) _exit(2);
    }
  }
}

TEST(CrashTest, KilledWriterLeavesTheLastCommittedState) {
  testing::TempDir dir;
  for (int round = 0; round < 6; ++round) {
    const std::string path = dir.File("crash" + std::to_string(round) + ".pst");
    NodeDatabase::Create(path, round % 2 ? FileFormat::Ansi : FileFormat::Unicode);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteForever(path, fds[1]);
    }
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    close(fds[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 17));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto db = NodeDatabase::Open(path, true);
    const auto problems = Damage(*db);
    EXPECT_TRUE(problems.empty()) << problems.front();
    uint32_t last = 0;
    db->ForEachNode([&](const NodeEntry& e) { last = std::max(last, e.nid.Index()); });
    ASSERT_GE(last, 5u);
    for (uint32_t k = 1; k <= last; ++k) {
      const auto node = db->FindNode(Nid::Make(NidType::Internal, k));
      ASSERT_TRUE(node) << k;
      EXPECT_EQ(db->ReadStream(node->data), Content(k == last ? k : k + 1 + 100000)) << k;
    }
    // The file still takes new work after the crash.
    const auto data = Content(7);
    db->PutNode({Nid::Make(NidType::Internal, last + 1), db->WriteStream(data.data(), data.size()), Bid{}, Nid{}});
    db->Commit();
    EXPECT_TRUE(Damage(*db).empty());
  }
}

}  // namespace
}  // namespace pst::ndb

// One account used from several threads, as the reader's window and its worker share it.
#include <gtest/gtest.h>

#include <thread>

#include "platform/groupwise/tests/fixture.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::Variant;

TEST(Threads, AnAccountServesSeveralThreads) {
  const fixture::Names& n = fixture::Build();
  com::DispatchDriver account = fixture::OnlineLogin(QStringLiteral("ann"), QString::fromLatin1(fixture::kAnnPassword));
  const QStringList ids{n.mailId, n.appointmentId, n.taskId, n.noteId, n.discussionId, n.documentId, n.trashId};
  // Each thread writes only its own counter, so the counters need no lock.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        for (const QString& id : ids) {
          // Every thread asks the one shared account for each of the seven item IDs, ten times
          // over. The message it gets back must report that same item ID.
          com::DispatchDriver message(account.object()->Invoke(member::account::kMessageById, com::CallKind::Method, {Variant::BStr(id)}).ToDispatch());
          if (message.GetProperty(member::message::kItemId, com::VarType::BStr).ToString() != id) ++mismatches[t];
        }
      }
    });
  }
  // All threads are joined before the check, so every counter is final.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace groupwise

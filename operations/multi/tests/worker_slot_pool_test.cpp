// The pool's waits: at once while every slot is free, and with UM_POOLWAIT ticks to the window
// while a slot stays busy.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "operations/multi/worker_slot_pool.h"
#include "platform/win/messages.h"

namespace {

using namespace std::chrono_literals;

// Generous bounds: a wait that takes this long is a wait that hangs.
constexpr auto kHangBound = 60s;

// Whether the slot is free, leaving it as it was.
bool IsFree(ST_ITEM_PROCESS& slot) {
  if (!slot.free.Lock(0)) return false;
  slot.free.SetEvent();
  return true;
}

// Frees the slot when the test ends, so that the pool's destructor never waits for it.
struct FreeAtEnd {
  ST_ITEM_PROCESS& slot;
  ~FreeAtEnd() { slot.free.SetEvent(); }
};

TEST(WorkerSlotPoolTest, WaitsReturnAtOnceWhileEverySlotIsFreeAndLeaveThemFree) {
  CWorkerSlotPool pool;
  win::Window window;
  int ticks = 0;
  window.setMessageHandler([&](quint32 message, quintptr, qintptr) -> qintptr {
    if (message == UM_POOLWAIT) ++ticks;
    return 0;
  });
  for (int round = 0; round < 3; ++round) {
    auto waited = std::async(std::launch::async, [&] { pool.WaitAllIdle(round == 1 ? win::WindowHandle() : window.handle()); });
    ASSERT_EQ(waited.wait_for(kHangBound), std::future_status::ready) << "round " << round;
  }
  for (int index = 0; index < CWorkerSlotPool::kSlotCount; ++index)
    EXPECT_TRUE(IsFree(pool.Slot(index))) << "slot " << index << " is left busy";
  win::ServeWaitingMessages();
  EXPECT_EQ(ticks, 0);
}

// A slot held busy until the window has seen the given number of ticks: the wait lasts a little
// over that many 1.5-second periods (1.6 s for one tick, 4.6 s for three) and posts exactly that
// many ticks.
class PoolTickTest : public ::testing::TestWithParam<int> {};

TEST_P(PoolTickTest, ABusySlotPostsOneTickPerOneAndAHalfSecondsOfWaiting) {
  const int wantedTicks = GetParam();
  CWorkerSlotPool pool;
  win::Window window;
  std::atomic<int> ticks{0};
  window.setMessageHandler([&](quint32 message, quintptr wParam, qintptr lParam) -> qintptr {
    if (message == UM_POOLWAIT && wParam == 0 && lParam == 0) ++ticks;
    return 0;
  });
  ST_ITEM_PROCESS& busy = pool.Slot(7);
  ASSERT_TRUE(busy.free.Lock(0));
  FreeAtEnd freeAtEnd{busy};
  QElapsedTimer clock;
  clock.start();
  auto waited = std::async(std::launch::async, [&] { pool.WaitAllIdle(window.handle()); });
  while (ticks.load() < wantedTicks && clock.elapsed() < 60000) {
    win::ServeWaitingMessages();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_EQ(ticks.load(), wantedTicks) << "after " << clock.elapsed() << " ms";
  busy.free.SetEvent();
  ASSERT_EQ(waited.wait_for(kHangBound), std::future_status::ready);
  const qint64 waitedMs = clock.elapsed();
  win::ServeWaitingMessages();
  EXPECT_EQ(ticks.load(), wantedTicks);
  EXPECT_GE(waitedMs, wantedTicks * 1500) << "a tick came before 1.5 s of waiting";
  for (int index = 0; index < CWorkerSlotPool::kSlotCount; ++index)
    EXPECT_TRUE(IsFree(pool.Slot(index))) << "slot " << index << " is left busy";
}

INSTANTIATE_TEST_SUITE_P(Waits, PoolTickTest, ::testing::Values(1, 3));

// An item whose release is seen.
class CountedItem : public com::DispatchObject {
 public:
  explicit CountedItem(int& releases) : releases_(releases) {}
  com::Variant Invoke(com::DispId, com::CallKind, const std::vector<com::Variant>&) override { return {}; }
  void OnRelease() override { ++releases_; }

 private:
  int& releases_;
};

TEST(WorkerSlotPoolTest, TheWaitReleasesOnlyTheItemsSlotsHold) {
  int releases = 0;
  CWorkerSlotPool pool;
  pool.Slot(3).item.AttachDispatch(std::make_shared<CountedItem>(releases));
  pool.Slot(3).holdsItem = 1;
  pool.Slot(4).item.AttachDispatch(std::make_shared<CountedItem>(releases));
  pool.WaitAllIdle({});
  EXPECT_TRUE(pool.Slot(3).item.IsEmpty());
  EXPECT_FALSE(pool.Slot(4).item.IsEmpty());
  EXPECT_EQ(releases, 1);
}

}  // namespace

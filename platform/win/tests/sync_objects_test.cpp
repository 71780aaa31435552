// Events and waits on several events: which signals a wait takes, time limits and wake-ups from
// other threads.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>

#include "platform/win/sync_objects.h"

namespace win {
namespace {

using namespace std::chrono_literals;

// Generous: a wake-up that takes this long is a lost wake-up.
constexpr auto kWakeBound = 30s;

// Lock(0) polls without waiting. The default event is auto-reset: the first Lock that succeeds
// takes its signal and leaves it clear. The (false, true) event is manual-reset and stays
// signalled until ResetEvent. CEvent(true) starts out signalled.
TEST(EventTest, AutoResetGivesOneSignalToOneWaitManualResetKeepsIt) {
  CEvent automatic;
  CEvent manual(false, true);
  EXPECT_FALSE(automatic.Lock(0));
  EXPECT_FALSE(manual.Lock(0));
  automatic.SetEvent();
  manual.SetEvent();
  EXPECT_TRUE(automatic.Lock(0));
  EXPECT_FALSE(automatic.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  manual.ResetEvent();
  EXPECT_FALSE(manual.Lock(0));
  EXPECT_TRUE(CEvent(true).Lock(0));
}

TEST(EventTest, WaitWithoutLimitWakesWhenAnotherThreadSignals) {
  CEvent started;
  CEvent go;
  // std::launch::async forces a separate thread, so go.Lock() waits without a limit on a thread
  // other than the one that signals it.
  auto waiter = std::async(std::launch::async, [&] {
    started.SetEvent();
    return go.Lock();
  });
  // Waiting for started first means go is signalled only after the waiter is running.
  ASSERT_TRUE(started.Lock());
  go.SetEvent();
  ASSERT_EQ(waiter.wait_for(kWakeBound), std::future_status::ready);
  EXPECT_TRUE(waiter.get());
  // The waiter's Lock consumed the auto-reset signal, so a poll here finds go clear.
  EXPECT_FALSE(go.Lock(0)) << "the waiter took the signal";
}

// One row of the table: which of three auto-reset events start signalled, whether the wait needs
// all of them or any one, the expected return code, and which events are still signalled
// afterwards.
struct MultiCase {
  const char* name;
  std::array<bool, 3> signalled;
  bool waitForAll;
  quint32 expected;
  std::array<bool, 3> signalledAfter;
};

class MultiLockTest : public ::testing::TestWithParam<MultiCase> {};

TEST_P(MultiLockTest, TakesSignalsOnlyWhenTheWaitIsSatisfied) {
  const MultiCase& c = GetParam();
  std::array<CEvent, 3> events;
  CSyncObject* objects[] = {&events[0], &events[1], &events[2]};
  for (size_t i = 0; i < events.size(); ++i)
    if (c.signalled[i]) events[i].SetEvent();
  CMultiLock lock(objects, 3);
  EXPECT_EQ(lock.Lock(0, c.waitForAll), c.expected);
  // Polling with Lock(0) also takes any signal that is left, so each event's state can be read
  // only once.
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].Lock(0), c.signalledAfter[i]) << "event " << i;
}

// In AnyTakesTheFirstSignalled, events 1 and 2 are set. The wait for any returns WAIT_OBJECT_0 +
// 1, the lowest signalled index, and takes only that signal, so event 2 stays set. A wait for all
// that times out takes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiLockTest,
    ::testing::Values(MultiCase{"AllSignalled", {true, true, true}, true, WAIT_OBJECT_0, {false, false, false}},
                      MultiCase{"OneMissingTimesOutAndTakesNothing", {true, false, true}, true, WAIT_TIMEOUT, {true, false, true}},
                      MultiCase{"AnyTakesTheFirstSignalled", {false, true, true}, false, WAIT_OBJECT_0 + 1, {false, false, true}},
                      MultiCase{"AnyWithNoneTimesOut", {false, false, false}, false, WAIT_TIMEOUT, {false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultiLockEdgeTest, ManualResetEventsStaySignalledAfterAWaitForAll) {
  CEvent automatic;
  CEvent manual(true, true);
  automatic.SetEvent();
  CSyncObject* objects[] = {&automatic, &manual};
  CMultiLock lock(objects, 2);
  // The wait takes the automatic event's signal, but the manual-reset event keeps its own.
  EXPECT_EQ(lock.Lock(0), WAIT_OBJECT_0);
  EXPECT_FALSE(automatic.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
}

TEST(MultiLockEdgeTest, AWaitItCannotMakeFails) {
  CMultiLock none(nullptr, 0);
  EXPECT_EQ(none.Lock(0), WAIT_FAILED);
  // There are MAXIMUM_WAIT_OBJECTS + 1 events, all signalled. A lock over every one of them fails
  // outright, while a lock over exactly MAXIMUM_WAIT_OBJECTS succeeds, so the limit includes its
  // own count.
  std::array<CEvent, MAXIMUM_WAIT_OBJECTS + 1> events;
  std::array<CSyncObject*, MAXIMUM_WAIT_OBJECTS + 1> objects{};
  for (size_t i = 0; i < events.size(); ++i) {
    events[i].SetEvent();
    objects[i] = &events[i];
  }
  CMultiLock tooMany(objects.data(), static_cast<int>(objects.size()));
  EXPECT_EQ(tooMany.Lock(0), WAIT_FAILED);
  CMultiLock most(objects.data(), MAXIMUM_WAIT_OBJECTS);
  EXPECT_EQ(most.Lock(0), WAIT_OBJECT_0);
}

TEST(MultiLockEdgeTest, WaitForAllWakesOnlyOnceTheLastEventIsSignalled) {
  std::array<CEvent, 3> events;
  CSyncObject* objects[] = {&events[0], &events[1], &events[2]};
  CEvent waiting;
  auto waiter = std::async(std::launch::async, [&] {
    // The lock is built and waiting is set before Lock is called, so once the main thread sees
    // waiting, the waiter is entering its wait.
    CMultiLock lock(objects, 3);
    waiting.SetEvent();
    return lock.Lock();
  });
  ASSERT_TRUE(waiting.Lock());
  events[0].SetEvent();
  events[2].SetEvent();
  // A waiter that woke early would have taken these two signals.
  CSyncObject* firstAndLast[] = {&events[0], &events[2]};
  // If both signals can still be taken, the waiter has not consumed them. This check takes them,
  // which is why they are set again below.
  CMultiLock check(firstAndLast, 2);
  ASSERT_EQ(check.Lock(0), WAIT_OBJECT_0);
  // wait_for(0s) only polls the future, so a timeout means the waiter has not returned yet.
  EXPECT_EQ(waiter.wait_for(0s), std::future_status::timeout);
  events[0].SetEvent();
  events[2].SetEvent();
  events[1].SetEvent();
  ASSERT_EQ(waiter.wait_for(kWakeBound), std::future_status::ready);
  EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
  // A wait for any of the three times out, which shows the waiter's wait for all took all three
  // signals.
  EXPECT_EQ(CMultiLock(objects, 3).Lock(0, false), WAIT_TIMEOUT) << "the waiter took every signal";
}

}  // namespace
}  // namespace win

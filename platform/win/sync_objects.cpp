/*
 * Builds events and multi-object waits on one process-wide mutex and condition variable:
 * signalling sets state under the mutex and wakes every waiter, and each waiter rechecks its own
 * condition. States are tested and consumed while the mutex is held, so an auto-reset event goes
 * to one waiter only, and a wait for all consumes nothing until every object is signalled
 * together.
 */
#include "platform/win/sync_objects.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace win {

namespace {

// One lock for every object: a wait on several objects must see and consume their states as one
// step, and the objects are few and cheap to signal.
std::mutex& StateMutex() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable& StateChanged() {
  static std::condition_variable changed;
  return changed;
}

// Waits under the lock until ready() holds or the time limit passes; true when ready.
template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, quint32 timeout, Ready ready) {
  // Any other value, zero included, is a limit in milliseconds; zero tests the state once and
  // returns.
  if (timeout == INFINITE) {
    StateChanged().wait(lock, ready);
    return true;
  }
  return StateChanged().wait_for(lock, std::chrono::milliseconds(timeout), ready);
}

}  // namespace

CEvent::CEvent(bool initiallyOwn, bool manualReset) : manualReset_(manualReset), signalled_(initiallyOwn) {}

bool CEvent::SetEvent() {
  {
    std::lock_guard lock(StateMutex());
    signalled_ = true;
  }
  // notify_all because waiters on every object share one condition variable; waking only one could
  // wake a waiter watching another object.
  StateChanged().notify_all();
  return true;
}

bool CEvent::ResetEvent() {
  std::lock_guard lock(StateMutex());
  signalled_ = false;
  return true;
}

bool CEvent::Lock(quint32 timeout) {
  std::unique_lock lock(StateMutex());
  if (!WaitUntil(lock, timeout, [this] { return signalled_; })) return false;
  ConsumeLocked();
  return true;
}

void CEvent::ConsumeLocked() {
  if (!manualReset_) signalled_ = false;
}

CMultiLock::CMultiLock(CSyncObject* const* objects, int count, bool initialLock) {
  if (objects && count > 0) objects_.assign(objects, objects + count);
  if (initialLock) Lock();
}

quint32 CMultiLock::Lock(quint32 timeout, bool waitForAll, quint32 wakeMask) {
  Q_UNUSED(wakeMask);
  // Zero objects, more than MAXIMUM_WAIT_OBJECTS or any null entry fail before waiting.
  if (objects_.empty() || objects_.size() > static_cast<size_t>(MAXIMUM_WAIT_OBJECTS)) return WAIT_FAILED;
  for (const CSyncObject* object : objects_)
    if (!object) return WAIT_FAILED;
  std::unique_lock lock(StateMutex());
  int first = -1;
  const auto ready = [&] {
    if (waitForAll) {
      for (const CSyncObject* object : objects_)
        if (!object->IsSignalledLocked()) return false;
      return true;
    }
    for (size_t index = 0; index < objects_.size(); ++index) {
      // The lowest index wins: with objects 2 and 0 both signalled, object 0 is consumed and
      // WAIT_OBJECT_0 returned.
      if (objects_[index]->IsSignalledLocked()) {
        first = static_cast<int>(index);
        return true;
      }
    }
    return false;
  };
  if (!WaitUntil(lock, timeout, ready)) return WAIT_TIMEOUT;
  if (waitForAll) {
    for (CSyncObject* object : objects_) object->ConsumeLocked();
    return WAIT_OBJECT_0;
  }
  objects_[first]->ConsumeLocked();
  return WAIT_OBJECT_0 + static_cast<quint32>(first);
}

}  // namespace win

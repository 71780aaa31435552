// Events that threads of one process signal and wait on, one at a time or several at once with a
// time limit, as the Windows synchronisation objects do (CEvent, CMultiLock).
#pragma once

#include <QtGlobal>
#include <vector>

namespace win {

constexpr quint32 INFINITE = 0xFFFFFFFF;
// Results of a wait: WAIT_OBJECT_0 + the index of the object that ended it (for a wait on all
// objects, WAIT_OBJECT_0 itself), WAIT_TIMEOUT, or WAIT_FAILED for a wait that cannot be made.
constexpr quint32 WAIT_OBJECT_0 = 0;
constexpr quint32 WAIT_TIMEOUT = 0x102;
constexpr quint32 WAIT_FAILED = 0xFFFFFFFF;
// The most objects one wait can watch.
constexpr int MAXIMUM_WAIT_OBJECTS = 64;

class CSyncObject {
 public:
  virtual ~CSyncObject() = default;
  // Waits until the object is signalled, consuming the signal of an auto-reset object; true
  // when it was, false after the time limit in milliseconds.
  virtual bool Lock(quint32 timeout = INFINITE) = 0;

 protected:
  friend class CMultiLock;
  CSyncObject() = default;
  // Under the objects' common lock.
  virtual bool IsSignalledLocked() const = 0;
  virtual void ConsumeLocked() = 0;
};

// An event: signalled by SetEvent until ResetEvent (manual reset) or until one wait has taken
// the signal (auto reset).
class CEvent : public CSyncObject {
 public:
  explicit CEvent(bool initiallyOwn = false, bool manualReset = false);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  bool SetEvent();
  bool ResetEvent();
  bool Lock(quint32 timeout = INFINITE) override;

 private:
  bool IsSignalledLocked() const override { return signalled_; }
  void ConsumeLocked() override;

  const bool manualReset_;
  bool signalled_;
};

// A wait on several objects at once: for all of them (each auto-reset one consumed together,
// only once all are signalled at the same moment) or for the first of them.
class CMultiLock {
 public:
  // The objects are not owned and must outlive the lock. With initialLock, waits for all at once.
  CMultiLock(CSyncObject* const* objects, int count, bool initialLock = false);
  CMultiLock(const CMultiLock&) = delete;
  CMultiLock& operator=(const CMultiLock&) = delete;

  // The wake mask of the Windows call (input on the thread's queue) is accepted and not used:
  // nothing in this system waits for input this way.
  quint32 Lock(quint32 timeout = INFINITE, bool waitForAll = true, quint32 wakeMask = 0);

 private:
  std::vector<CSyncObject*> objects_;
};

}  // namespace win

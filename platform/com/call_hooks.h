// Test hooks that a stand-in's objects consult on every call: faults injected by object kind or
// for one object, and a log of the calls made. Each stand-in keeps one registry, with its own
// kind-fault and call-record types.
#pragma once

#include <QString>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/com/variant.h"

namespace com {

// How an argument appears in a call log: its text, or a placeholder for what has none.
QString CallArgumentText(const Variant& value);

template <typename Fault, typename KindFault, typename CallRecord>
class CallHooks {
 public:
  void AddKindFault(KindFault fault) {
    std::lock_guard lock(mutex_);
    kindFaults_.push_back(std::move(fault));
    anyFault_ = true;
  }
  void AddObjectFault(const DispatchObject* object, DispId member, Fault fault) {
    std::lock_guard lock(mutex_);
    objectFaults_.push_back({object, member, std::move(fault)});
    anyFault_ = true;
  }
  void ClearFaults() {
    std::lock_guard lock(mutex_);
    kindFaults_.clear();
    objectFaults_.clear();
    anyFault_ = false;
  }

  // The first fault for this object and member that the test accepts, those injected for the
  // object itself before those for its kind.
  template <typename ObjectTest, typename KindTest>
  std::optional<Fault> Find(const DispatchObject* object, DispId member, ObjectTest accepts, KindTest kindMatches) {
    if (!anyFault_.load(std::memory_order_relaxed)) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const ObjectFault& f : objectFaults_)
      if (f.object == object && f.member == member && accepts(f.fault)) return f.fault;
    for (const KindFault& f : kindFaults_)
      if (kindMatches(f) && accepts(f.fault)) return f.fault;
    return std::nullopt;
  }

  void ForgetObject(const DispatchObject* object) {
    if (!anyFault_.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex_);
    std::erase_if(objectFaults_, [object](const ObjectFault& f) { return f.object == object; });
  }

  // Read without the lock on every call, so that runs without hooks pay nothing for them.
  bool logging() const { return logging_.load(std::memory_order_relaxed); }
  void SetLogging(bool enabled) { logging_ = enabled; }
  void Record(CallRecord record) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(record));
  }
  std::vector<CallRecord> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void ClearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }

 private:
  struct ObjectFault {
    const DispatchObject* object;
    DispId member;
    Fault fault;
  };

  std::mutex mutex_;
  std::atomic<bool> anyFault_{false};
  std::atomic<bool> logging_{false};
  std::vector<KindFault> kindFaults_;
  std::vector<ObjectFault> objectFaults_;
  std::vector<CallRecord> log_;
};

}  // namespace com

// A late-bound automation object: members are reached by member ID and call kind.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/com/variant.h"

namespace com {

using DispId = int32_t;

enum class CallKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

class DispatchObject : public std::enable_shared_from_this<DispatchObject> {
 public:
  DispatchObject();
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;
  virtual ~DispatchObject();

  // Raises DispatchException or OleException on failure; an unknown member raises
  // OleException(kMemberNotFound).
  virtual Variant Invoke(DispId id, CallKind kind, const std::vector<Variant>& args) = 0;

  // Called when a holder gives up its reference. A server may raise here; the reference is
  // gone all the same.
  virtual void OnRelease() {}

  // Objects alive in this process, for leak checks in tests.
  static long LiveCount();

 private:
  static std::atomic<long> live_;
};

}  // namespace com

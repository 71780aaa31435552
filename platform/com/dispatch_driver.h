// Holder of one reference to an automation object, the way the class library's dispatch
// driver holds it: calls through an empty holder do nothing and return empty, and releasing
// an empty holder is harmless.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/com/exceptions.h"

namespace com {

class DispatchDriver {
 public:
  DispatchDriver() = default;
  explicit DispatchDriver(DispatchPtr object, bool autoRelease = true)
      : object_(std::move(object)), autoRelease_(autoRelease) {}
  DispatchDriver(const DispatchDriver& other) : object_(other.object_) {}
  DispatchDriver& operator=(const DispatchDriver& other);
  DispatchDriver(DispatchDriver&& other) noexcept;
  DispatchDriver& operator=(DispatchDriver&& other) noexcept;
  ~DispatchDriver();

  // Creates the object registered under the ProgID. On failure returns false and, when given,
  // fills the exception with the reason.
  bool CreateDispatch(const QString& progId, OleException* error = nullptr);

  // Takes the object; any object held before is released first.
  void AttachDispatch(DispatchPtr object, bool autoRelease = true);
  // Gives the reference away without releasing it.
  DispatchPtr DetachDispatch();
  // Releases the reference; the server's release hook may raise, the holder is empty after.
  void ReleaseDispatch();

  bool IsEmpty() const { return !object_; }
  explicit operator bool() const { return object_ != nullptr; }
  const DispatchPtr& object() const { return object_; }

  // A non-owning wrapper does not release the object when it goes.
  bool autoRelease() const { return autoRelease_; }
  void setAutoRelease(bool value) { autoRelease_ = value; }

  // The call, with the result coerced to the requested type (VarType::Variant: as returned,
  // VarType::Empty: dropped). Raises what the object raises, and OleException when the result
  // cannot be coerced.
  Variant InvokeHelper(DispId id, CallKind kind, VarType resultType, const std::vector<Variant>& args = {});
  Variant GetProperty(DispId id, VarType resultType = VarType::Variant);
  void SetProperty(DispId id, const Variant& value);
  Variant Method(DispId id, VarType resultType, const std::vector<Variant>& args = {});

 private:
  DispatchPtr object_;
  bool autoRelease_ = true;
};

}  // namespace com

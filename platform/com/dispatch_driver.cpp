/*
 * Holds one shared reference to an automation object and routes every call through InvokeHelper.
 * Releasing always empties the holder before the object's release hook runs, so a hook that raises
 * still leaves it empty. Moves and destruction swallow such raises.
 */
#include "platform/com/dispatch_driver.h"

#include "platform/com/prog_id_registry.h"

namespace com {

DispatchDriver& DispatchDriver::operator=(const DispatchDriver& other) {
  if (this != &other) {
    // Copied before attaching, since AttachDispatch releases the held object first. Attaching also
    // resets autoRelease_ to true rather than copying other's.
    DispatchPtr keep = other.object_;
    AttachDispatch(std::move(keep));
  }
  return *this;
}

DispatchDriver::DispatchDriver(DispatchDriver&& other) noexcept
    : object_(std::move(other.object_)), autoRelease_(other.autoRelease_) {
  other.object_.reset();
}

DispatchDriver& DispatchDriver::operator=(DispatchDriver&& other) noexcept {
  if (this != &other) {
    try {
      // A raising release hook is swallowed here so the move stays noexcept.
      if (autoRelease_) ReleaseDispatch();
    } catch (...) {
    }
    object_ = std::move(other.object_);
    autoRelease_ = other.autoRelease_;
    other.object_.reset();
  }
  return *this;
}

DispatchDriver::~DispatchDriver() {
  // A non-owning holder never calls the release hook.
  if (!autoRelease_) return;
  try {
    ReleaseDispatch();
  } catch (...) {
    // A destructor cannot report; the reference is gone all the same.
  }
}

bool DispatchDriver::CreateDispatch(const QString& progId, OleException* error) {
  try {
    DispatchPtr created = CreateObject(progId);
    AttachDispatch(std::move(created));
    return true;
  } catch (const OleException& e) {
    if (error) *error = e;
    return false;
  }
}

void DispatchDriver::AttachDispatch(DispatchPtr object, bool autoRelease) {
  ReleaseDispatch();
  object_ = std::move(object);
  autoRelease_ = autoRelease;
}

DispatchPtr DispatchDriver::DetachDispatch() {
  DispatchPtr out = std::move(object_);
  object_.reset();
  return out;
}

void DispatchDriver::ReleaseDispatch() {
  if (!object_) return;
  // Emptied before the hook runs, so a hook that raises still leaves the holder empty.
  DispatchPtr released = std::move(object_);
  object_.reset();
  if (autoRelease_) released->OnRelease();
}

Variant DispatchDriver::InvokeHelper(DispId id, CallKind kind, VarType resultType,
                                     const std::vector<Variant>& args) {
  if (!object_) return {};
  // The local copy keeps the object alive even if the call releases this holder's own reference.
  DispatchPtr target = object_;  // the call may release this holder's reference
  Variant result = target->Invoke(id, kind, args);
  if (resultType == VarType::Empty) return {};
  if (resultType == VarType::Variant) return result;
  return result.ConvertTo(resultType);
}

Variant DispatchDriver::GetProperty(DispId id, VarType resultType) {
  return InvokeHelper(id, CallKind::PropertyGet, resultType);
}

void DispatchDriver::SetProperty(DispId id, const Variant& value) {
  InvokeHelper(id, CallKind::PropertyPut, VarType::Empty, {value});
}

Variant DispatchDriver::Method(DispId id, VarType resultType, const std::vector<Variant>& args) {
  return InvokeHelper(id, CallKind::Method, resultType, args);
}

}  // namespace com

// Late-bound calls written the short way tests and benchmarks drive an object model with.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/com/dispatch_driver.h"

namespace com::testing {

// Each helper takes the driver by value. Call and Get ask for a Variant back and leave any
// coercion to the test.
inline Variant Call(DispatchDriver object, DispId id, std::vector<Variant> args = {}) {
  return object.InvokeHelper(id, CallKind::Method, VarType::Variant, args);
}
inline Variant Get(DispatchDriver object, DispId id, std::vector<Variant> args = {}) {
  return object.InvokeHelper(id, CallKind::PropertyGet, VarType::Variant, args);
}
// Put discards the result and asks for no type back.
inline void Put(DispatchDriver object, DispId id, std::vector<Variant> args) {
  object.InvokeHelper(id, CallKind::PropertyPut, VarType::Empty, args);
}
// An empty, Null or null-dispatch variant becomes an empty driver instead of being passed to
// ToDispatch.
inline DispatchDriver Obj(const Variant& v) { return DispatchDriver(v.IsNoObject() ? nullptr : v.ToDispatch()); }
inline Variant S(const char* text) { return Variant::BStr(QString::fromUtf8(text)); }
inline Variant S(const QString& text) { return Variant::BStr(text); }
inline Variant I(int32_t v) { return Variant::I4(v); }

}  // namespace com::testing

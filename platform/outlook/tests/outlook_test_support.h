// Late-bound calls as the callers make them, and a scratch folder for the files of one test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "formats/pst/testing/temp_dir.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/prog_id_registry.h"
#include "platform/outlook/register.h"

namespace outlook::testing {

using com::CallKind;
using com::DispatchDriver;
using com::Variant;

inline Variant Call(DispatchDriver object, com::DispId id, std::vector<Variant> args = {}) {
  return object.InvokeHelper(id, CallKind::Method, com::VarType::Variant, args);
}
inline Variant Get(DispatchDriver object, com::DispId id, std::vector<Variant> args = {}) {
  return object.InvokeHelper(id, CallKind::PropertyGet, com::VarType::Variant, args);
}
inline void Put(DispatchDriver object, com::DispId id, std::vector<Variant> args) {
  object.InvokeHelper(id, CallKind::PropertyPut, com::VarType::Empty, args);
}
inline DispatchDriver Obj(const Variant& v) { return DispatchDriver(v.IsNoObject() ? nullptr : v.ToDispatch()); }
inline Variant S(const char* text) { return Variant::BStr(QString::fromUtf8(text)); }
inline Variant S(const QString& text) { return Variant::BStr(text); }
inline Variant I(int32_t v) { return Variant::I4(v); }

constexpr com::DispId kLogonPst = 0x6002001F;

class OutlookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { outlook::Register(); }

  static DispatchDriver NewSession() {
    DispatchDriver session;
    EXPECT_TRUE(session.CreateDispatch(QString::fromUtf8(kProgId)));
    return session;
  }

  // A session logged on to the file; returns the store the logon gives.
  static DispatchDriver Logon(DispatchDriver& session, const std::string& path, int32_t format,
                              const char* displayName = "Temp PST", const char* password = "") {
    Put(session, 0x60020030, {Variant::Bool(true)});
    return Obj(Call(session, kLogonPst, {S(QString::fromStdString(path)), I(format), S(displayName), S(password), I(0)}));
  }

  static DispatchDriver Inbox(DispatchDriver& store) { return Obj(Call(store, 105, {I(6)})); }
  static DispatchDriver NewItem(DispatchDriver& folder, const char* messageClass) {
    DispatchDriver items = Obj(Get(folder, 17));
    return Obj(Call(items, 4, {S(messageClass)}));
  }

  QString File(const char* name) const { return QString::fromStdString(dir_.File(name)); }

  pst::testing::TempDir dir_;
};

}  // namespace outlook::testing

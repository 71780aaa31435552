// Late-bound calls as the callers make them, and a scratch folder for the files of one test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "formats/pst/testing/temp_dir.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/prog_id_registry.h"
#include "platform/com/testing/late_bound_calls.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"
#include "platform/ui/scripted_dialog_service.h"

namespace outlook::testing {

using com::CallKind;
using com::DispatchDriver;
using com::Variant;

using com::testing::Call;
using com::testing::Get;
using com::testing::I;
using com::testing::Obj;
using com::testing::Put;
using com::testing::S;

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
    Put(session, member::session::kBeforeLogonOption, {Variant::Bool(true)});
    return Obj(Call(session, member::session::kLogonPstStore, {S(QString::fromStdString(path)), I(format), S(displayName), S(password), I(0)}));
  }

  static DispatchDriver Inbox(DispatchDriver& store) { return Obj(Call(store, member::store::kDefaultFolder, {I(6)})); }
  static DispatchDriver NewItem(DispatchDriver& folder, const char* messageClass) {
    DispatchDriver items = Obj(Get(folder, member::folder::kItems));
    return Obj(Call(items, member::items::kAdd, {S(messageClass)}));
  }

  QString File(const char* name) const { return QString::fromStdString(dir_.File(name)); }

  pst::testing::TempDir dir_;
  // Questions for passwords are answered from here; none answered means cancelled.
  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService useDialogs_{dialogs_};
};

}  // namespace outlook::testing

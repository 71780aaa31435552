// A builder library for the binding's tests: each export records its call and answers as the
// test set it up.
#include "app/tests/test_mailwright.h"

class CQvGWItem;
namespace com {
class DispatchDriver;
}

namespace {
TestMailwrightState state;
}

extern "C" {

__attribute__((visibility("default"))) TestMailwrightState* TestMailwrightStateOf() { return &state; }

__attribute__((visibility("default"))) bool OpenPSTSession(QString path) {
  state.calls << "OpenPSTSession " + path;
  return state.openResult;
}

__attribute__((visibility("default"))) void CloseGWSession() { state.calls << "CloseGWSession"; }

__attribute__((visibility("default"))) void GetPSTError(QString& text) {
  state.calls << "GetPSTError";
  text = state.error.isEmpty() ? QStringLiteral("Success") : state.error;
  state.error.clear();
}

#ifndef TEST_MAILWRIGHT_WITHOUT_CREATE
__attribute__((visibility("default"))) bool CreateMailInPST(com::DispatchDriver&, CQvGWItem* record,
                                                            bool document) {
  state.calls << QStringLiteral("CreateMailInPST %1 %2").arg(record ? "record" : "none").arg(document);
  return state.createResult;
}
#endif

__attribute__((visibility("default"))) bool SaveRDOMailInMHTFormate(com::DispatchDriver&, QString path) {
  state.calls << "SaveRDOMailInMHTFormate " + path;
  return state.saveResult;
}

__attribute__((visibility("default"))) void ReleaseRedemptionPointer(com::DispatchDriver&) {
  state.calls << "ReleaseRedemptionPointer";
}

}  // extern "C"

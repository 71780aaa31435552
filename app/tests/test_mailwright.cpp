// A builder library for the binding's tests: each export records its call and answers as the
// test set it up.
#include "app/tests/test_mailwright.h"

#include <QFile>

#include "builder/mailwright_exports.h"
#include "model/item/item.h"
#include "platform/com/dispatch_driver.h"

namespace {
// One state for the whole library: every export reads its answers here and appends to calls.
TestMailwrightState state;
}

extern "C" {

// Gives tests the address of that state, so they set answers and read calls through it.
__attribute__((visibility("default"))) TestMailwrightState* TestMailwrightStateOf() { return &state; }

__attribute__((visibility("default"))) bool OpenPSTSession(QString path) {
  state.calls << "OpenPSTSession " + path;
  return state.openResult;
}

__attribute__((visibility("default"))) void CloseGWSession() { state.calls << "CloseGWSession"; }

__attribute__((visibility("default"))) void GetPSTError(QString& text) {
  state.calls << "GetPSTError";
  // The kept error is reported once; cleared after reading, a second call answers "Success".
  text = state.error.isEmpty() ? QStringLiteral("Success") : state.error;
  state.error.clear();
}

#ifndef TEST_MAILWRIGHT_WITHOUT_CREATE
// The built item: an object that answers nothing.
class BuiltItem : public com::DispatchObject {
 public:
  com::Variant Invoke(com::DispId, com::CallKind, const std::vector<com::Variant>&) override { return {}; }
};

__attribute__((visibility("default"))) bool CreateMailInPST(com::DispatchDriver& item, CQvGWItem* record,
                                                            bool document) {
  state.calls << QStringLiteral("CreateMailInPST %1 %2").arg(record ? "record" : "none").arg(document);
  // Refused before duringBuild runs or any item is attached; with no record or an empty prefix
  // nothing is refused.
  const bool refused = record && !state.unbuiltSenderPrefix.isEmpty() &&
                       record->senderName.startsWith(state.unbuiltSenderPrefix);
  if (refused) return false;
  if (state.duringBuild) state.duringBuild();
  // createResult true with buildsItem false reports success yet leaves the driver without an item.
  if (state.createResult && state.buildsItem) item.AttachDispatch(std::make_shared<BuiltItem>());
  return state.createResult;
}
#endif

__attribute__((visibility("default"))) bool SaveRDOMailInMHTFormate(com::DispatchDriver&, QString path) {
  state.calls << "SaveRDOMailInMHTFormate " + path;
  // A failed save writes no file; a successful one writes mht and reports true even if the file
  // did not open.
  if (!state.saveResult) return false;
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(state.mht);
  return true;
}

__attribute__((visibility("default"))) void ReleaseRedemptionPointer(com::DispatchDriver& item) {
  state.calls << "ReleaseRedemptionPointer";
  item.ReleaseDispatch();
}

}  // extern "C"

// How the item extraction calls GroupWise: every call runs inside the guard of its step, so a
// failed member costs only what that step would have stored. The reads are the session's.
#pragma once

#include <QString>
#include <utility>

#include "platform/com/dispatch_driver.h"
#include "reader/session/gw_calls.h"

namespace reader {

// Runs one step inside the common guard. A failure ends only the step: the step's result is
// false and, when an error text is given, a dispatch or OLE exception's message replaces it
// (other failures carry no text and leave it as it was).
template <typename Step>
bool Guarded(Step&& step, QString* errorText = nullptr) {
  return gw::Guarded(errorText, std::forward<Step>(step), gw::TextlessFailure::KeepsText);
}

// A member that writes a file to the path; no result.
void SaveTo(com::DispatchDriver& object, com::DispId member, const QString& path);

// A holder sharing the object without a reference of its own: releasing it leaves the object.
inline com::DispatchDriver NonOwning(const com::DispatchDriver& object) {
  return com::DispatchDriver(object.object(), false);
}

}  // namespace reader

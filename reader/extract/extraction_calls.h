// How the item extraction calls GroupWise: every call runs inside the guard of its step, so a
// failed member costs only what that step would have stored. The reads are the session's.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/com/dispatch_driver.h"
#include "platform/com/guard.h"
#include "reader/session/gw_calls.h"

namespace reader {

// Runs one step: Guarded(step, &errorText). A failure ends only the step: the step's result is
// false and, when an error text is given, a dispatch or OLE exception's message replaces it
// (other failures carry no text and leave it as it was).
inline constexpr com::Guard Guarded = com::guards::kTextlessKeepsText;

// A member that writes a file to the path; no result.
void SaveTo(com::DispatchDriver& object, com::DispId member, const QString& path);

// Runs one step as Guarded does, without an error text; when GroupWise refused to read the item
// at all (E_OUTOFMEMORY: it is too large to read), refusal holds GroupWise's text.
bool GuardedRefusal(const std::function<void()>& step, std::optional<QString>& refusal);

// A holder sharing the object without a reference of its own: releasing it leaves the object.
inline com::DispatchDriver NonOwning(const com::DispatchDriver& object) {
  return com::DispatchDriver(object.object(), false);
}

}  // namespace reader

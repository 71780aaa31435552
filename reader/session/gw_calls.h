// How Wellhead calls GroupWise, in the session's routines and in the item extraction alike:
// every call runs in a guard of its own, and a failed call leaves its result empty (no object,
// empty text, 0, FALSE) while the routine goes on.
#pragma once

#include <QString>

#include "platform/com/collection_walk.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/guard.h"
#include "platform/members/groupwise.h"

namespace reader {
// The GroupWise members the routines call, by object kind.
namespace member = groupwise::member;
}  // namespace reader

namespace reader::gw {

// Runs one step of a session routine: Guarded(step, &errorText). A dispatch exception gives its
// description, an OLE exception its message; a failure without a text empties the error text,
// so that the last failure wins. Memory exhaustion is no failure of a GroupWise member and is
// not swallowed.
inline constexpr com::Guard Guarded = com::guards::kTextlessClearsText;

// The reads below raise what the call raises; run them inside Guarded.
com::DispatchDriver GetObject(com::DispatchDriver& from, com::DispId member);
QString GetText(com::DispatchDriver& from, com::DispId member);
int GetLong(com::DispatchDriver& from, com::DispId member);
// 1 for TRUE, 0 for FALSE.
int GetBool(com::DispatchDriver& from, com::DispId member);
double GetDate(com::DispatchDriver& from, com::DispId member);
// Item of a collection by its 1-based index.
com::DispatchDriver ItemAt(com::DispatchDriver& collection, int index);
// A collection walked by its Item, every read in the given guard.
com::CollectionWalk Items(com::DispatchDriver& collection, com::DispId countMember, const com::Guard& guard,
                          QString* errorText = nullptr);

}  // namespace reader::gw

// What the test hooks look at on every call: faults aimed at the object, and the call log.
#pragma once

#include <vector>

#include "platform/com/variant.h"
#include "platform/outlook/outlook_object.h"

namespace outlook::hooks {

// Raises the injected failure, or returns true when the member is to return nothing.
bool ApplyFault(const OutlookObject& object, com::DispId member, const std::vector<com::Variant>& args);
void RecordCall(const OutlookObject& object, com::DispId member, com::CallKind kind,
                const std::vector<com::Variant>& args);
// Faults aimed at an object go with it, so that a later object at its address is not hit.
void ForgetObject(const OutlookObject* object);

}  // namespace outlook::hooks

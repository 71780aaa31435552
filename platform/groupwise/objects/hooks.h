// What the test hooks look at on every call: faults aimed at the object, and the call log.
#pragma once

#include <functional>
#include <optional>

#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/testing.h"

namespace groupwise::hooks {

std::optional<testing::Fault> FindFault(const GwObject& object, com::DispId member);
void RecordCall(const GwObject& object, com::DispId member, com::CallKind call, const std::vector<com::Variant>& args,
                const std::function<bool(size_t)>& isSecret);
// Drops the faults aimed at this object, which is going away.
void ForgetObject(const GwObject* object);

}  // namespace groupwise::hooks

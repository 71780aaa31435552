// The guard Mailwright runs its own late-bound calls under: an automation failure ends the call
// unread, anything else goes on to the caller.
#pragma once

#include "platform/com/guard.h"

inline constexpr com::Guard Guarded = com::guards::kAutomationOnly;

// The same for a call whose failure is told: the automation failure's text is kept.
inline constexpr com::Guard GuardedTold{com::OnFailure::GivesText, com::OnFailure::GivesText, com::OnFailure::Propagates,
                                        com::OnFailure::Propagates, com::OnFailure::Propagates, com::OnFailure::Propagates};

// One late-bound step of a target operation, guarded on its own: GuardedStep(step, &errorText).
// A dispatch exception's message becomes the operation's error text, any other failure of the
// automation layer or the library is dropped without a text; true when the step went through.
#pragma once

#include "platform/com/guard.h"

inline constexpr com::Guard GuardedStep = com::guards::kDispatchTextOnly;

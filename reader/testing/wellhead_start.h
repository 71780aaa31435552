// How long a test gives a Wellhead it starts to show its window. Sanitizers and a loaded machine
// make a start slow, so the bound is generous; a start slower than that is a fault that the test
// reports with the time it took, never one that it tries again.
#pragma once

#include <chrono>

namespace reader::testing {

inline constexpr std::chrono::milliseconds kWellheadStartBound{60000};

}  // namespace reader::testing

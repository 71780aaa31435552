// A Tidemark started while another one runs: it says so and ends, and leaves the running one,
// with everything that one uses, alone.
#pragma once

class CSingleInstanceGuard;

// What such a start ends with.
inline constexpr int kExitAnotherTidemarkRuns = 1;

// True when another Tidemark holds the guard's name; the user has then been told, in a message
// box and on the standard error (for whoever started Tidemark from a terminal).
bool TellWhenAnotherTidemarkRuns(const CSingleInstanceGuard& guard);

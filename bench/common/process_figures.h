// What the benchmarks measure of a running process: its peak memory, started again on demand,
// and the processor time and page faults it has used.
#pragma once

#include <QString>

namespace bench {

// Peak resident memory in MB of a process (VmHWM), 0 when it cannot be read.
double PeakMegabytes(qint64 pid);

// Lets the peak memory of a process start again from what it uses now, so that a second run of
// the same processes shows its own peak.
void ResetPeak(qint64 pid);

// What a process has used so far: processor time (user and system) and page faults that needed
// no reading (a page given back and touched again, say).
struct ProcessUse {
  double cpuSeconds = 0;
  qint64 pageFaults = 0;
};

// Zero when it cannot be read.
ProcessUse Use(qint64 pid);

}  // namespace bench

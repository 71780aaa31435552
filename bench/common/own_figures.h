// What a benchmark measures of its own process. Plain C++, for the engines' benchmarks too.
#pragma once

namespace bench {

// Peak resident memory of this process so far, in MB.
double PeakRssMb();

}  // namespace bench

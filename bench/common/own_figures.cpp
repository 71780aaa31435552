/*
 * Linux getrusage reports ru_maxrss in kilobytes, so dividing it by 1024 gives megabytes.
 */
#include "bench/common/own_figures.h"

#include <sys/resource.h>

namespace bench {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench

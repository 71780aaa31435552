#include "reader/session/freed_memory.h"

#include <malloc.h>

namespace reader {

namespace {

// glibc's own ceiling for the threshold it adjusts (DEFAULT_MMAP_THRESHOLD_MAX on 64 bits), and the
// trim threshold it pairs with it.
constexpr int kMapThreshold = 32 * 1024 * 1024;
constexpr int kTrimThreshold = 2 * kMapThreshold;

}  // namespace

void KeepFreedMemoryForNextItems() {
  // Either call fails only for values out of glibc's range, which these are not; an allocator
  // that ignores them (a sanitizer's) changes nothing but speed.
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace reader

#include "app/application/large_blocks.h"

#include <malloc.h>

namespace {

constexpr int kMapThreshold = 256 * 1024;

}  // namespace

void MapLargeBlocksApart() {
  // Setting it also stops glibc's own raising of it; an allocator that ignores it (a
  // sanitizer's) changes nothing but memory.
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
}

// How Wellhead's process keeps the memory its items free.
#pragma once

namespace reader {

// Wellhead reads items of many megabytes one after another on more than one thread. glibc gives a
// thread's freed memory back to the kernel once the free space at its top passes a threshold it
// only raises as large blocks come and go, so a long export falls into a state where each large
// item's buffers are given back and faulted in afresh: thousands of page faults an item, costing
// more the longer the run and the fuller the machine's memory. Held from the start at the highest
// values glibc would reach by itself, the thresholds keep that memory for the next item; larger
// blocks still go straight back.
void KeepFreedMemoryForNextItems();

}  // namespace reader

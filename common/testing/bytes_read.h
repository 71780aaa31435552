// What this process has read from files so far, by the kernel's count of every read call: what a
// test or benchmark reads of a file shows as the difference across the work.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace common::testing {

// Bytes; -1 where the kernel does not say.
inline int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

}  // namespace common::testing

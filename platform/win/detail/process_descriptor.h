// Process descriptors (pidfd), reached through the system calls themselves: the C library's
// header of this Debian declares them without C linkage, so they cannot be linked from C++.
#pragma once

#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace win::detail {

// A descriptor that stands for the process, close-on-exec; -1 with errno (ESRCH: no such process).
inline int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

inline bool SignalProcessDescriptor(int descriptor, int signal) {
  return ::syscall(SYS_pidfd_send_signal, descriptor, signal, nullptr, 0) == 0;
}

}  // namespace win::detail

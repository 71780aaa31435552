#include "platform/win/window_process.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "common/unique_fd.h"
#include "platform/win/detail/process_descriptor.h"
#include "platform/win/detail/rendezvous.h"
#include "platform/win/detail/window_core.h"

namespace win {
namespace {

// True when the window's socket is still served by the process the descriptor stands for, so
// that a process id taken over by another program is never signalled.
bool WindowStillListens(const detail::RemoteWindow& window) {
  const QByteArray path = detail::LocateWindowSocket(window.pid, window.serial);
  if (path.isEmpty()) return false;
  detail::ConnectOutcome outcome;
  common::UniqueFd connection(detail::ConnectToWindow(path, &outcome));
  if (!connection.valid()) return false;
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  return ::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         size == sizeof credentials && credentials.pid == window.pid;
}

}  // namespace

qint64 WindowProcessId(const WindowHandle& window) {
  if (HandleAccess::LocalOf(window)) return ::getpid();
  if (const auto& remote = HandleAccess::RemoteOf(window)) return remote->pid;
  return 0;
}

bool TerminateWindowProcess(const WindowHandle& window) {
  const auto& remote = HandleAccess::RemoteOf(window);
  if (!remote || remote->pid <= 0) return false;
  // The descriptor pins the process: once the window is confirmed its, the signal reaches it.
  common::UniqueFd process(detail::OpenProcessDescriptor(static_cast<pid_t>(remote->pid)));
  if (!process.valid() || !WindowStillListens(*remote)) return false;
  return detail::SignalProcessDescriptor(process.get(), SIGKILL);
}

}  // namespace win

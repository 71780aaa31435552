/*
 * Decides whether a connected Unix socket's peer may be served by comparing the kernel's
 * SO_PEERCRED uid with our effective uid; a test switch refuses every peer.
 */
#include "platform/win/peer_check.h"

#include <atomic>
#include <sys/socket.h>
#include <unistd.h>

namespace win {
namespace {

std::atomic<bool> g_simulateForeignPeers{false};

}  // namespace

bool PeerIsSameUser(int socketFd) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  // A short answer leaves uid unfilled, so it counts as refusal.
  if (size != sizeof credentials) return false;
  return credentials.uid == ::geteuid();
}

bool AcceptIncomingPeer(int socketFd) {
  if (g_simulateForeignPeers.load()) return false;
  return PeerIsSameUser(socketFd);
}

namespace testing {
void SimulateForeignIncomingPeers(bool on) { g_simulateForeignPeers.store(on); }
}  // namespace testing

}  // namespace win

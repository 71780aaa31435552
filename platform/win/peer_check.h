// Only processes of the same user may talk to our windows: every rendezvous connection is checked
// with the kernel's record of the peer's credentials.
#pragma once

namespace win {

// True when the process at the other end of the connected Unix socket runs as our user.
bool PeerIsSameUser(int socketFd);

// True when a connection that another process made to one of our windows may be served: its peer
// runs as our user and no test simulates a foreign one.
bool AcceptIncomingPeer(int socketFd);

namespace testing {
// Makes AcceptIncomingPeer see every incoming peer as another user's process, so that tests can
// show the refusal without switching users.
void SimulateForeignIncomingPeers(bool on);
}  // namespace testing

}  // namespace win

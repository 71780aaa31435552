/*
 * Runs a one-shot fake LDAP server on a background thread. The constructor opens a listener on a
 * loopback TCP port or a Unix socket. Serve then accepts one client, waits until the first
 * complete BER message has arrived, writes the scripted answer once, and keeps reading until the
 * client hangs up or the shared deadline passes. Only that thread writes received_, so Received
 * joins it before reading, and the destructor shuts the listener down to wake a Serve still
 * waiting for a client.
 */
#include "platform/directory/testing/scripted_ldap_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QUrl>
#include <chrono>
#include <stdexcept>

namespace {

// Generous: the peer gives up only when the client under test is plainly stuck.
constexpr auto kPatience = std::chrono::seconds(60);

int LoopbackListener(uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no loopback listener for the scripted peer");
  port = ntohs(address.sin_port);
  return fd;
}

int LocalListener(const QString& socketPath) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = socketPath.toLocal8Bit();
  // sun_path must keep a terminating NUL, which the zeroed address supplies when the path is
  // shorter than the field.
  if (fd < 0 || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
    throw std::runtime_error("no local socket for the scripted peer");
  memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
    throw std::runtime_error("no local socket for the scripted peer");
  return fd;
}

bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd p{fd, POLLIN, 0};
  // A deadline already passed, a timeout, an error or an interrupted poll all count as not
  // readable.
  return left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) == 1;
}

// The length of the first BER element in the bytes, once they hold all of it; 0 before.
qsizetype FirstMessageLength(const QByteArray& bytes) {
  if (bytes.size() < 2) return 0;
  auto octet = [&](qsizetype i) { return static_cast<uint8_t>(bytes[i]); };
  qsizetype header = 2, length = octet(1);
  // Long form: the low seven bits count the length octets that follow. Example: 30 82 01 00 gives
  // header 4 and length 256, so 260 bytes are needed.
  if (length & 0x80) {
    int count = length & 0x7f;
    if (bytes.size() < 2 + count) return 0;
    length = 0;
    for (int i = 0; i < count; ++i) length = (length << 8) | octet(2 + i);
    header += count;
  }
  return bytes.size() >= header + length ? header + length : 0;
}

}  // namespace

ScriptedLdapPeer::ScriptedLdapPeer(QByteArray answer) : answer_(std::move(answer)) {
  listener_ = LoopbackListener(port_);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedLdapPeer::ScriptedLdapPeer(QByteArray answer, const QString& socketPath)
    : answer_(std::move(answer)), socketPath_(socketPath) {
  listener_ = LocalListener(socketPath);
  thread_ = std::thread([this] { Serve(); });
}

QString ScriptedLdapPeer::uri() const {
  if (socketPath_.isEmpty()) return QStringLiteral("ldap://127.0.0.1:%1").arg(port_);
  return QStringLiteral("ldapi://") + QString::fromLatin1(QUrl::toPercentEncoding(socketPath_));
}

ScriptedLdapPeer::~ScriptedLdapPeer() {
  // Wakes a peer that no client came to.
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  if (!socketPath_.isEmpty()) ::unlink(socketPath_.toLocal8Bit().constData());
}

QByteArray ScriptedLdapPeer::Received() {
  if (thread_.joinable()) thread_.join();
  return received_;
}

void ScriptedLdapPeer::Serve() {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  if (!WaitReadable(listener_, deadline)) return;
  int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  bool answered = false;
  char buffer[4096];
  while (WaitReadable(client, deadline)) {
    ssize_t got = ::read(client, buffer, sizeof buffer);
    if (got <= 0) break;
    received_.append(buffer, got);
    // Once the answer is sent, or while the first message is still incomplete, the loop only keeps
    // collecting.
    if (answered || !FirstMessageLength(received_)) continue;
    // With no scripted answer, the peer hangs up as soon as the first message is complete.
    if (answer_.isEmpty()) break;
    answered = ::write(client, answer_.constData(), static_cast<size_t>(answer_.size())) == answer_.size();
    if (!answered) break;
  }
  ::close(client);
}

uint16_t ScriptedLdapPeer::ClosedPort() {
  uint16_t port = 0;
  ::close(LoopbackListener(port));
  return port;
}

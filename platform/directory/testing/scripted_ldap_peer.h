// A peer on the loopback that stands where a directory server would: it takes one connection,
// answers the client's first message with the bytes it was given (or hangs up at once without
// any) and keeps everything the client sends until the client hangs up.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <thread>

class ScriptedLdapPeer {
 public:
  explicit ScriptedLdapPeer(QByteArray answer = {});
  ~ScriptedLdapPeer();
  ScriptedLdapPeer(const ScriptedLdapPeer&) = delete;
  ScriptedLdapPeer& operator=(const ScriptedLdapPeer&) = delete;

  uint16_t port() const { return port_; }
  // What the client sent; waits for the conversation to end (bounded).
  QByteArray Received();

  // A loopback port where nothing listens.
  static uint16_t ClosedPort();

 private:
  void Serve();

  QByteArray answer_;
  int listener_ = -1;
  uint16_t port_ = 0;
  QByteArray received_;
  std::thread thread_;
};

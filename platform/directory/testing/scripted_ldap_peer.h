// A peer on the loopback (or on a local socket) that stands where a directory server would: it
// takes one connection, answers the client's first message with the bytes it was given (or hangs
// up at once without any) and keeps everything the client sends until the client hangs up.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <thread>

// The name of the StartTLS operation, which a client asking to encrypt sends.
inline constexpr char kStartTlsOid[] = "1.3.6.1.4.1.1466.20037";
// The answer of a server that cannot encrypt: an extended response to message 1, protocolError.
inline const QByteArray kNoStartTlsAnswer = QByteArray::fromHex("300c02010178070a010204000400");

class ScriptedLdapPeer {
 public:
  // On a loopback port, reached as ldap://127.0.0.1:port.
  explicit ScriptedLdapPeer(QByteArray answer = {});
  // On a local socket at that path, reached as ldapi://.
  ScriptedLdapPeer(QByteArray answer, const QString& socketPath);
  ~ScriptedLdapPeer();
  ScriptedLdapPeer(const ScriptedLdapPeer&) = delete;
  ScriptedLdapPeer& operator=(const ScriptedLdapPeer&) = delete;

  uint16_t port() const { return port_; }
  // The address a directory client is given.
  QString uri() const;
  // What the client sent; waits for the conversation to end (bounded).
  QByteArray Received();

  // A loopback port where nothing listens.
  static uint16_t ClosedPort();

 private:
  void Serve();

  QByteArray answer_;
  int listener_ = -1;
  uint16_t port_ = 0;
  QString socketPath_;
  QByteArray received_;
  std::thread thread_;
};

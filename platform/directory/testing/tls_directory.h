// A private slapd on the loopback that holds no entries and encrypts: StartTLS over ldap:// and
// ldaps:// from the start, with a self-signed certificate made when it starts, for 127.0.0.1 or
// for another host. It logs every operation it receives, and dies with the thread that started it.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

class TlsDirectory {
 public:
  // The certificate names the host (an IP address or a DNS name) in its subject and its
  // alternative names. Throws std::runtime_error when the certificate cannot be made or slapd
  // does not come up.
  explicit TlsDirectory(const QString& certifiedHost = QStringLiteral("127.0.0.1"));
  ~TlsDirectory();
  TlsDirectory(const TlsDirectory&) = delete;
  TlsDirectory& operator=(const TlsDirectory&) = delete;

  // The certificate the directory shows, which a client may be told to trust.
  QString certificatePath() const { return dir_.filePath(QStringLiteral("directory.crt")); }
  QString ldapUri() const;
  QString ldapsUri() const;
  // The binds the directory has received so far, anonymous ones included.
  int bindsReceived() const;

 private:
  QString logPath() const { return dir_.filePath(QStringLiteral("slapd.log")); }

  QTemporaryDir dir_;
  QProcess slapd_;
  uint16_t ldapPort_ = 0;
  uint16_t ldapsPort_ = 0;
};

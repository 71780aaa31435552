// A private slapd on the loopback that holds no entries and encrypts: StartTLS over ldap:// and
// ldaps:// from the start, with a self-signed certificate for 127.0.0.1 made when it starts. It
// dies with the thread that started it.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

class TlsDirectory {
 public:
  // Throws std::runtime_error when the certificate cannot be made or slapd does not come up.
  TlsDirectory();
  ~TlsDirectory();
  TlsDirectory(const TlsDirectory&) = delete;
  TlsDirectory& operator=(const TlsDirectory&) = delete;

  // The certificate the directory shows, which a client may be told to trust.
  QString certificatePath() const { return dir_.filePath(QStringLiteral("directory.crt")); }
  QString ldapUri() const;
  QString ldapsUri() const;

 private:
  QTemporaryDir dir_;
  QProcess slapd_;
  uint16_t ldapPort_ = 0;
  uint16_t ldapsPort_ = 0;
};

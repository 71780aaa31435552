#include "platform/directory/testing/tls_directory.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <stdexcept>

#include "platform/directory/slapd_programs.h"
#include "platform/directory/testing/scripted_ldap_peer.h"

namespace {

constexpr int kStartLimitMs = 30000;

[[noreturn]] void Fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

bool Answers(uint16_t port) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  return socket.waitForConnected(1000);
}

QString ReadWhole(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

}  // namespace

TlsDirectory::TlsDirectory(const QString& certifiedHost) {
  // QHostAddress parses only IP literals, so this chooses between an IP: and a DNS: subject
  // alternative name.
  const bool address = !QHostAddress(certifiedHost).isNull();
  const QString key = dir_.filePath(QStringLiteral("directory.key"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificatePath(), QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + certifiedHost,
                 QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=") + (address ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + certifiedHost});
  if (!openssl.waitForFinished(kStartLimitMs) || openssl.exitCode() != 0)
    Fail(QStringLiteral("openssl made no certificate: ") + QString::fromLocal8Bit(openssl.readAllStandardError()));

  const QString config = dir_.filePath(QStringLiteral("slapd.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) Fail(QStringLiteral("cannot write ") + config);
  // The core schema lets a bind name a user; there is none to find.
  file.write(QStringLiteral("include \"%1/core.schema\"\nTLSCertificateFile \"%2\"\nTLSCertificateKeyFile \"%3\"\n")
                 .arg(directory::SystemSchemaFolder(), certificatePath(), key)
                 .toUtf8());
  file.close();

  // Each port is found free by opening and closing a listener, then handed to slapd through -h.
  ldapPort_ = ScriptedLdapPeer::ClosedPort();
  ldapsPort_ = ScriptedLdapPeer::ClosedPort();
  // Into a file: a pipe nobody reads could fill up and stop the server. Debug level 256 logs
  // each connection and operation.
  const QString log = logPath();
  slapd_.setProcessChannelMode(QProcess::MergedChannels);
  slapd_.setStandardOutputFile(log);
  // PR_SET_PDEATHSIG ties slapd to the starting thread: if that thread ends, even without the
  // destructor running, the kernel kills slapd.
  slapd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  slapd_.start(directory::SlapdProgram(),
               {QStringLiteral("-d"), QStringLiteral("256"), QStringLiteral("-f"), config, QStringLiteral("-h"),
                ldapUri() + u' ' + ldapsUri()});
  QElapsedTimer timer;
  timer.start();
  // Polls every 10 ms; a slapd that exits or takes over 30 seconds fails the constructor, with its
  // log attached.
  while (!Answers(ldapPort_) || !Answers(ldapsPort_)) {
    if (slapd_.state() == QProcess::NotRunning || timer.elapsed() > kStartLimitMs)
      Fail(QStringLiteral("slapd did not come up: ") + ReadWhole(log));
    QThread::msleep(10);
  }
}

TlsDirectory::~TlsDirectory() {
  // slapd is killed outright and reaped before dir_, declared first and so destroyed last, removes
  // its config and log.
  slapd_.kill();
  slapd_.waitForFinished();
}

QString TlsDirectory::ldapUri() const { return QStringLiteral("ldap://127.0.0.1:%1").arg(ldapPort_); }
QString TlsDirectory::ldapsUri() const { return QStringLiteral("ldaps://127.0.0.1:%1").arg(ldapsPort_); }

int TlsDirectory::bindsReceived() const {
  // At debug level 256 slapd logs each bind it receives as a line holding " op=<n> BIND ",
  // anonymous binds included.
  return static_cast<int>(ReadWhole(logPath()).count(QRegularExpression(QStringLiteral(" op=\\d+ BIND "))));
}

/*
 * Writes the demo post office into a temporary folder and, for the fixture's lifetime, points four
 * environment variables at its files, saving each variable's earlier state first. The destructor
 * kills the auto-login Wellheads still listed in the processes file, then restores the variables
 * in the reverse order of their replacement.
 */
#include "reader/testing/fixture_post_office.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <exception>
#include <sys/types.h>

#include "reader/testing/message_lines.h"
#include "tools/postoffice/demo_mailbox.h"

namespace reader::testing {
namespace {

constexpr char kConfigVariable[] = "KELVARA_GW_CONFIG";
constexpr char kMessagesVariable[] = "WELLHEAD_AUTOLOGIN_MESSAGES";
constexpr char kProcessesVariable[] = "WELLHEAD_AUTOLOGIN_PROCESSES";
constexpr char kProxyUserVariable[] = "WELLHEAD_AUTOLOGIN_PROXY_USER";
constexpr char kProcessesFile[] = "wellhead-processes.txt";

}  // namespace

QString AutoLoginWellheadProgram() { return QStringLiteral(WELLHEAD_AUTOLOGIN_PROGRAM); }

// The saved variables are set up after dir_ because the class declares dir_ first, so
// dir_.filePath already has a folder. The proxy variable is set to an empty value, which the
// auto-login program takes as the default login until SetProxyLogin changes it.
FixturePostOffice::FixturePostOffice()
    : config_(Replace(kConfigVariable, configPath())),
      messages_(Replace(kMessagesVariable, dir_.filePath(QStringLiteral("wellhead-messages.txt")))),
      processes_(Replace(kProcessesVariable, dir_.filePath(QLatin1String(kProcessesFile)))),
      proxyUser_(Replace(kProxyUserVariable, QString())) {
  // If the folder could not be made, valid_ stays false, yet the variables stay replaced and the
  // destructor still restores them.
  if (!dir_.isValid()) return;
  try {
    postoffice::WriteDemo(dir_.path());
    valid_ = QFile::exists(configPath());
  } catch (const std::exception&) {
    valid_ = false;
  }
}

FixturePostOffice::~FixturePostOffice() {
  EndWellheadsLeftRunning();
  Restore(proxyUser_);
  Restore(processes_);
  Restore(messages_);
  Restore(config_);
}

QString FixturePostOffice::configPath() const { return dir_.filePath(QStringLiteral("client.conf")); }

void FixturePostOffice::SetProxyLogin(const QString& userId) { qputenv(kProxyUserVariable, userId.toUtf8()); }

QStringList FixturePostOffice::WellheadMessages() const {
  QFile file(dir_.filePath(QStringLiteral("wellhead-messages.txt")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return DecodeMessageLines(file.readAll());
}

QList<qint64> FixturePostOffice::WellheadsRunning() const {
  QList<qint64> running;
  QFile file(dir_.filePath(QLatin1String(kProcessesFile)));
  if (!file.open(QIODevice::ReadOnly)) return running;
  // The trailing newline yields an empty last piece, which fails toInt and is skipped.
  for (const QByteArray& line : file.readAll().split('\n')) {
    bool isNumber = false;
    const pid_t pid = line.toInt(&isNumber);
    // An ID whose process ended may belong to another program by now: only a process that is
    // still the auto-login Wellhead counts.
    if (!isNumber || pid <= 0) continue;
    // An ended process has no /proc entry, so its file does not open and it is not listed.
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (command.open(QIODevice::ReadOnly) && command.readAll().contains("wellhead_autologin")) running << pid;
  }
  return running;
}

void FixturePostOffice::EndWellheadsLeftRunning() const {
  for (const qint64 pid : WellheadsRunning()) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

FixturePostOffice::SavedVariable FixturePostOffice::Replace(const char* name, const QString& value) {
  // wasSet keeps an unset variable apart from an empty one, so Restore can unset it again.
  SavedVariable saved{name, qEnvironmentVariableIsSet(name), qgetenv(name)};
  qputenv(name, QFile::encodeName(value));
  return saved;
}

void FixturePostOffice::Restore(const SavedVariable& saved) {
  if (saved.wasSet)
    qputenv(saved.name, saved.value);
  else
    qunsetenv(saved.name);
}

}  // namespace reader::testing

/*
 * Starts and stops a slapd on an organisation's ldapi socket. It runs either as a child owned by a
 * PrivateSlapd object or as a detached daemon that is found again through its PID file. Both kinds
 * go through Spawn, which refuses when the socket already answers, narrows the socket's folder and
 * execs slapd with its output in slapd.log. They then go through WaitUntilAnswering, which polls
 * the socket and reports the tail of the log on failure. An owned server leaves a record named by
 * its PID, holding the owner's PID and the configuration path, so that the next PrivateSlapd can
 * kill it once the owner is gone.
 */
#include "tools/organisation/private_slapd.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <string.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <stdexcept>
#include <vector>

#include "common/unique_fd.h"
#include "platform/directory/slapd_programs.h"
#include "platform/win/private_folder.h"
#include "tools/organisation/organisation_builder.h"

namespace organisation {
namespace {

// Polling happens every 5 ms, up to these limits, for the socket to answer and for a server to
// end.
constexpr int kStartLimitMs = 30000;
constexpr int kStopLimitMs = 15000;

[[noreturn]] void Fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

QString LogPath(const BuiltOrganisation& paths) { return paths.folder + QStringLiteral("/directory/slapd.log"); }
QString PidFilePath(const BuiltOrganisation& paths) { return paths.folder + QStringLiteral("/directory/slapd.pid"); }

// A successful connect is the only sign of readiness. A path too long for sun_path counts as not
// answering rather than being cut short.
bool SocketAnswers(const QString& socketPath) {
  common::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  QByteArray path = socketPath.toLocal8Bit();
  if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// EPERM means a process with that PID exists but cannot be signalled by this one, so it counts as
// alive.
bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The process is a slapd serving this configuration (and not some later owner of its PID).
bool ServesConfig(pid_t pid, const QString& config) {
  QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!cmdline.open(QIODevice::ReadOnly)) return false;
  QList<QByteArray> args = cmdline.readAll().split('\0');
  // The first argument must end in slapd, and the configuration path must appear among the
  // arguments as the -f value passed by SlapdArguments.
  return !args.isEmpty() && args.front().endsWith("slapd") && args.contains(config.toLocal8Bit());
}

QString SlapdLog(const BuiltOrganisation& paths) {
  QFile log(LogPath(paths));
  if (!log.open(QIODevice::ReadOnly)) return {};
  // Only the last 2000 bytes go into exception texts, which is where slapd's final complaint sits.
  return QString::fromLocal8Bit(log.readAll().right(2000)).trimmed();
}

// Waits for the socket to answer, for as long as `running` says the server may still come up.
void WaitUntilAnswering(const BuiltOrganisation& paths, const std::function<bool()>& running) {
  QElapsedTimer timer;
  timer.start();
  while (!SocketAnswers(paths.socketPath)) {
    if (!running())
      Fail(QStringLiteral("slapd for %1 stopped at its start: %2").arg(paths.folder, SlapdLog(paths)));
    if (timer.elapsed() > kStartLimitMs)
      Fail(QStringLiteral("slapd for %1 did not answer within %2 ms").arg(paths.folder).arg(timer.elapsed()));
    QThread::msleep(5);
  }
}

std::vector<QByteArray> SlapdArguments(const BuiltOrganisation& paths, bool foreground) {
  std::vector<QByteArray> args = {directory::SlapdProgram().toLocal8Bit()};
  // With -d the process stays in the foreground, so the forked child is the server itself. Without
  // it slapd detaches, which StartDetachedSlapd depends on.
  if (foreground) {
    args.push_back("-d");
    args.push_back("0");
  }
  args.push_back("-f");
  args.push_back(paths.slapdConfig.toLocal8Bit());
  args.push_back("-h");
  args.push_back(paths.uri.toLocal8Bit());
  return args;
}

// Forks and runs slapd with its output in the log. A foreground child is killed when the
// thread that started it ends, so a crashed test leaves no server behind.
pid_t Spawn(const BuiltOrganisation& paths, bool foreground) {
  if (!QFileInfo::exists(paths.slapdConfig)) Fail(QStringLiteral("%1 holds no organisation").arg(paths.folder));
  // Refusing here keeps a second server from removing the socket that a running one listens on.
  if (SocketAnswers(paths.socketPath)) Fail(QStringLiteral("a directory server runs for %1 already").arg(paths.folder));
  ProtectDirectoryFolder(paths);
  // A socket file left by an ended server would otherwise make binding the path fail, since an
  // existing path cannot be bound.
  QFile::remove(paths.socketPath);
  std::vector<QByteArray> args = SlapdArguments(paths, foreground);
  std::vector<char*> argv;
  // argv points into the QByteArrays of args, so args must stay alive until execv.
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // O_CLOEXEC covers only this descriptor; the copies dup2 makes on stdout and stderr stay open
  // through execv.
  common::UniqueFd log(
      ::open(LogPath(paths).toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!log.valid()) Fail(QStringLiteral("cannot write %1").arg(LogPath(paths)));
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (foreground) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The death signal follows the thread that forked. If that parent died before prctl ran, the
      // signal would never come, so a changed parent PID ends the child at once.
      if (::getppid() != parent) ::_exit(127);
    }
    ::dup2(log.get(), STDOUT_FILENO);
    ::dup2(log.get(), STDERR_FILENO);
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The parent closes its copy of the log; the child keeps its own through stdout and stderr.
  log.Reset();
  if (pid < 0) Fail(QStringLiteral("cannot start slapd: %1").arg(QString::fromLocal8Bit(strerror(errno))));
  return pid;
}

QString RecordFolder() {
  QString error;
  QString folder = win::PrivateSubFolder(QStringLiteral("slapd"), &error);
  if (folder.isEmpty()) Fail(QStringLiteral("no private folder for slapd records: %1").arg(error));
  return folder;
}

// Ends the servers whose owners died without stopping them.
void EndOrphans(const QString& records) {
  // A record is kept while its owner, on the first line, lives. Otherwise its server is killed
  // only when /proc shows it still serving the recorded configuration, which spares a reused PID.
  // The record is removed either way, and so is a file whose name is not a number or that has
  // fewer than two lines.
  for (const QString& name : QDir(records).entryList(QDir::Files)) {
    QFile record(records + QLatin1Char('/') + name);
    if (!record.open(QIODevice::ReadOnly)) continue;
    QList<QByteArray> lines = record.readAll().split('\n');
    record.close();
    bool ok = false;
    pid_t server = name.toInt(&ok);
    pid_t owner = lines.value(0).toInt();
    if (ok && lines.size() >= 2 && Alive(owner)) continue;
    if (ok && lines.size() >= 2 && ServesConfig(server, QString::fromLocal8Bit(lines[1]))) {
      ::kill(server, SIGKILL);
    }
    record.remove();
  }
}

// Returns false once kStopLimitMs passes without `ended` turning true.
bool WaitForEnd(const std::function<bool()>& ended) {
  QElapsedTimer timer;
  timer.start();
  while (!ended()) {
    if (timer.elapsed() > kStopLimitMs) return false;
    QThread::msleep(5);
  }
  return true;
}

}  // namespace

PrivateSlapd::PrivateSlapd(const QString& organisationFolder) : folder_(organisationFolder) {
  BuiltOrganisation paths = OrganisationPaths(organisationFolder);
  QString records = RecordFolder();
  // Orphans are ended before spawning, and the record is written only after the fork, since its
  // name is the server's PID.
  EndOrphans(records);
  pid_ = Spawn(paths, true);
  record_ = records + QLatin1Char('/') + QString::number(pid_);
  QFile record(record_);
  if (record.open(QIODevice::WriteOnly))
    record.write(QByteArray::number(::getpid()) + '\n' + paths.slapdConfig.toLocal8Bit() + '\n');
  try {
    WaitUntilAnswering(paths, [this] {
      // waitpid with WNOHANG returns 0 while the child runs. Any other value means it has been
      // reaped or cannot be waited for.
      if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
      pid_ = -1;  // reaped: the number may belong to another process soon
      return false;
    });
  } catch (...) {
    // A constructor that throws gets no destructor call, so Stop must kill the child and remove
    // the record here.
    Stop();
    throw;
  }
}

PrivateSlapd::~PrivateSlapd() { Stop(); }

void PrivateSlapd::Stop() {
  // A server already reaped while starting leaves only its record to remove.
  if (pid_ <= 0) {
    if (!record_.isEmpty()) QFile::remove(record_);
    return;
  }
  ::kill(pid_, SIGTERM);
  pid_t pid = pid_;
  // SIGTERM gives slapd the chance to shut down. After kStopLimitMs it is killed and reaped with a
  // blocking wait.
  if (!WaitForEnd([pid] { return ::waitpid(pid, nullptr, WNOHANG) != 0; })) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid_ = -1;
  QFile::remove(record_);
}

void StartDetachedSlapd(const QString& organisationFolder) {
  BuiltOrganisation paths = OrganisationPaths(organisationFolder);
  pid_t launcher = Spawn(paths, false);
  int status = 0;
  // slapd forks its server and lets the first process end once the configuration is read.
  ::waitpid(launcher, &status, 0);
  // A non-zero exit or a death by signal of the launching process means slapd refused to start;
  // the log tail says why.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(QStringLiteral("slapd for %1 did not start: %2").arg(paths.folder, SlapdLog(paths)));
  // The server's PID is known only from slapd.pid, so a file not yet written counts as still
  // starting.
  WaitUntilAnswering(paths, [&paths] {
    QFile pidFile(PidFilePath(paths));
    if (!pidFile.open(QIODevice::ReadOnly)) return true;  // not written yet
    return Alive(pidFile.readAll().trimmed().toInt());
  });
}

bool StopDetachedSlapd(const QString& organisationFolder) {
  BuiltOrganisation paths = OrganisationPaths(organisationFolder);
  QFile pidFile(PidFilePath(paths));
  if (!pidFile.open(QIODevice::ReadOnly)) return false;
  pid_t pid = pidFile.readAll().trimmed().toInt();
  // A missing PID file, a dead PID or a process no longer serving this configuration all mean
  // nothing is signalled and false is returned.
  if (!Alive(pid) || !ServesConfig(pid, paths.slapdConfig)) return false;
  ::kill(pid, SIGTERM);
  // The server is no child of this process, so its end is watched through Alive instead of
  // waitpid; if even SIGKILL does not end it, this throws.
  if (!WaitForEnd([pid] { return !Alive(pid); })) {
    ::kill(pid, SIGKILL);
    if (!WaitForEnd([pid] { return !Alive(pid); })) Fail(QStringLiteral("slapd (process %1) does not end").arg(pid));
  }
  return true;
}

}  // namespace organisation

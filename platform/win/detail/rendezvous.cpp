/*
 * Names, finds and connects to the listening sockets through which windows of different processes
 * reach each other. TheRendezvous keeps the folder (and an O_PATH descriptor for it) for the
 * runtime folder the environment names now, remaking both when that changes and clearing sockets
 * whose processes have ended. SocketName and ListenAt publish a window; ListTitledWindows and
 * LocateWindowSocket find other processes' windows from the file names alone; ConnectToWindow
 * connects and sorts failures. MakeAddress turns any path into a socket address, going through
 * /proc/self/fd when the path is too long.
 */
#include "platform/win/detail/rendezvous.h"

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/unique_fd.h"
#include "platform/win/peer_check.h"
#include "platform/win/private_folder.h"

namespace win::detail {
namespace {

// How many connections the kernel queues for a listener before acceptConnections takes them.
constexpr int kListenBacklog = 128;

// The first 16 bytes of the SHA-256 of the UTF-8 title as 32 hex digits, so a titled name always
// has a fixed length, which LocateWindowSocket relies on.
QByteArray TitleHash(const QString& title) {
  QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256);
  return digest.left(16).toHex();
}

// For pid 4242 and serial 7 this is "-4242-7".
QByteArray OwnerSuffix(qint64 pid, quint64 serial) {
  return '-' + QByteArray::number(pid) + '-' + QByteArray::number(serial);
}

// Parses "<prefix><pid>-<serial>" of a socket file name.
bool ParseOwner(const char* name, size_t prefixLength, qint64* pid, quint64* serial) {
  // For "4242-7" this gives pid 4242 and serial 7; a missing or leading dash, a non-numeric part,
  // a further dash in the serial, or a pid of 0 or less is rejected.
  QByteArray rest(name + prefixLength);
  int dash = rest.indexOf('-');
  if (dash <= 0) return false;
  bool pidOk = false, serialOk = false;
  *pid = rest.left(dash).toLongLong(&pidOk);
  *serial = rest.mid(dash + 1).toULongLong(&serialOk);
  return pidOk && serialOk && *pid > 0;
}

template <typename Visit>
void ForEachEntry(const QByteArray& folder, Visit visit) {
  // The visitor also sees "." and ".."; a folder that cannot be opened is visited as empty.
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) visit(entry->d_name);
  ::closedir(dir);
}

// Sockets of processes that ended without removing them (a crash, a kill) would pile up.
void RemoveSocketsOfEndedProcesses(const QByteArray& folder) {
  // For "t<32 hex digits>-4242-7" or "u-4242-7" the first dash starts the owner; kill with signal
  // 0 fails with ESRCH only when no process has that id, so a live process of another user (EPERM)
  // keeps its file.
  ForEachEntry(folder, [&](const char* name) {
    const char* owner = std::strchr(name, '-');
    qint64 pid = 0;
    quint64 serial = 0;
    if (!owner || !ParseOwner(owner + 1, 0, &pid, &serial)) return;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink((folder + '/' + name).constData());
  });
}

}  // namespace

namespace {

// Callers get copies; the descriptor belongs to the static copy in TheRendezvous, which closes it
// when it remakes the rendezvous.
struct Rendezvous {
  QByteArray folder;
  // The folder held open, so that a socket in it can be named by a short path through
  // /proc/self/fd however long the folder's own path is.
  int folderFd = -1;
};

// The private runtime folder as the environment names it now.
QByteArray RuntimeFolderNamed() { return qgetenv("XDG_RUNTIME_DIR") + '\0' + qgetenv("TMPDIR"); }

// Made again whenever the environment names another runtime folder: a process that moves
// XDG_RUNTIME_DIR (each test of a test program does) meets windows in the new place from then on.
Rendezvous TheRendezvous() {
  // The mutex guards all three statics; the result is returned by value so callers use it outside
  // the lock.
  static std::mutex mutex;
  static Rendezvous rendezvous;
  static QByteArray madeFor;
  std::lock_guard lock(mutex);
  // The NUL between the two variables keeps a pair such as "ab" and "" apart from "a" and "b".
  const QByteArray named = RuntimeFolderNamed();
  // An empty folder is remade on each call, so a failure is retried (and warned of) every time
  // rather than kept.
  if (rendezvous.folder.isEmpty() || named != madeFor) {
    if (rendezvous.folderFd >= 0) ::close(rendezvous.folderFd);
    rendezvous = Rendezvous{};
    madeFor = named;
    QString error;
    // On failure the path is empty and error holds the reason for the warning.
    QString path = PrivateSubFolder(QStringLiteral("windows"), &error);
    if (path.isEmpty())
      qWarning("Windows cannot be published for other processes: %s", qPrintable(error));
    else
      rendezvous.folder = QFile::encodeName(path);
    if (!rendezvous.folder.isEmpty()) {
      // O_PATH is enough to name the folder through /proc/self/fd; if the open fails folderFd
      // stays -1 and long paths cannot be addressed.
      rendezvous.folderFd = ::open(rendezvous.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      // Runs each time the folder is made again, not on every lookup.
      RemoveSocketsOfEndedProcesses(rendezvous.folder);
    }
  }
  return rendezvous;
}

// The socket address of a path; a socket in the rendezvous folder whose path is too long for an
// address is reached through the folder's descriptor.
bool MakeAddress(const QByteArray& path, sockaddr_un* address) {
  // Zeroing and copying fewer bytes than sun_path holds keep the address NUL-terminated.
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  QByteArray usable = path;
  // sun_path holds 108 bytes on Linux; a path of that length or more needs the short form.
  if (static_cast<size_t>(usable.size()) >= sizeof address->sun_path) {
    const Rendezvous rendezvous = TheRendezvous();
    const qsizetype slash = path.lastIndexOf('/');
    // Only a socket directly in the current rendezvous folder can be shortened; any other long
    // path fails.
    if (rendezvous.folderFd < 0 || slash < 0 || path.left(slash) != rendezvous.folder) return false;
    // With folderFd 5 and path "<long folder>/t…-4242-7" this gives "/proc/self/fd/5/t…-4242-7".
    usable = "/proc/self/fd/" + QByteArray::number(rendezvous.folderFd) + path.mid(slash);
  }
  if (usable.isEmpty() || static_cast<size_t>(usable.size()) >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, usable.constData(), static_cast<size_t>(usable.size()));
  return true;
}

}  // namespace

QByteArray RendezvousFolder() { return TheRendezvous().folder; }

// For pid 4242 and serial 7: "u-4242-7" untitled, or "t" plus 32 hex digits plus "-4242-7" when
// titled.
QByteArray SocketName(const QString& title, quint64 serial) {
  qint64 pid = ::getpid();
  if (title.isEmpty()) return "u" + OwnerSuffix(pid, serial);
  return 't' + TitleHash(title) + OwnerSuffix(pid, serial);
}

// Fails, with a warning, when even the short form of the path does not fit an address.
int ListenAt(const QByteArray& path) {
  sockaddr_un address;
  if (!MakeAddress(path, &address)) {
    qWarning("Window socket path too long: %s", path.constData());
    return -1;
  }
  // SOCK_SEQPACKET keeps message boundaries, so each request and reply is one datagram;
  // non-blocking lets acceptConnections stop at EAGAIN.
  common::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return -1;
  ::unlink(path.constData());
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), kListenBacklog) != 0) {
    // On any failure the UniqueFd closes the socket.
    qWarning("Window socket %s: %s", path.constData(), std::strerror(errno));
    return -1;
  }
  return fd.Release();
}

// The prefix ends in the dash so ParseOwner starts at the pid; this process's own windows are
// skipped, and the order is readdir's.
std::vector<RemoteWindow> ListTitledWindows(const QString& title) {
  std::vector<RemoteWindow> found;
  QByteArray folder = RendezvousFolder();
  if (folder.isEmpty() || title.isEmpty()) return found;
  QByteArray prefix = 't' + TitleHash(title) + '-';
  qint64 self = ::getpid();
  ForEachEntry(folder, [&](const char* name) {
    if (std::strncmp(name, prefix.constData(), static_cast<size_t>(prefix.size())) != 0) return;
    RemoteWindow window;
    if (!ParseOwner(name, static_cast<size_t>(prefix.size()), &window.pid, &window.serial)) return;
    if (window.pid == self) return;
    window.path = folder + '/' + name;
    found.push_back(window);
  });
  return found;
}

// Either name form of the pid and serial matches; the first match found is kept.
QByteArray LocateWindowSocket(qint64 pid, quint64 serial) {
  QByteArray folder = RendezvousFolder();
  if (folder.isEmpty()) return {};
  QByteArray suffix = OwnerSuffix(pid, serial);
  QByteArray found;
  ForEachEntry(folder, [&](const char* name) {
    QByteArray entry(name);
    bool untitled = entry == 'u' + suffix;
    // 33 is "t" plus the 32 hex digits, so the length pins the hash's width: suffix "-12-3" cannot
    // match a name ending "-112-3", which is one byte longer.
    bool titled = entry.startsWith('t') && entry.size() == 33 + suffix.size() && entry.endsWith(suffix);
    if (found.isEmpty() && (untitled || titled)) found = folder + '/' + entry;
  });
  return found;
}

// The socket is blocking, unlike the listener, and connect is retried when a signal interrupts it.
int ConnectToWindow(const QByteArray& path, ConnectOutcome* outcome) {
  *outcome = ConnectOutcome::Failed;
  sockaddr_un address;
  if (!MakeAddress(path, &address)) return -1;
  common::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return -1;
  int status;
  do {
    status = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    // ENOENT or ENOTDIR: no such file; ECONNREFUSED: the file is there but nothing listens on it.
    if (errno == ENOENT || errno == ENOTDIR)
      *outcome = ConnectOutcome::Gone;
    else if (errno == ECONNREFUSED)
      *outcome = ConnectOutcome::Stale;
    else
      *outcome = ConnectOutcome::Failed;
    return -1;
  }
  // A peer of another user fails the whole call and the UniqueFd closes the connection.
  if (!PeerIsSameUser(fd.get())) {
    *outcome = ConnectOutcome::Failed;
    return -1;
  }
  *outcome = ConnectOutcome::Connected;
  return fd.Release();
}

}  // namespace win::detail

// Where windows meet across processes: one listening Unix-domain socket per window in a folder of
// the private runtime folder (0700). A titled window's socket is named after a hash of its title,
// its process and its serial number, so that renaming the window renames the socket file
// atomically, and outside text never becomes part of a path.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace win::detail {

struct RemoteWindow {
  qint64 pid = 0;
  quint64 serial = 0;
  QByteArray path;  // the socket at the time the window was found
};

// The encoded path of the rendezvous folder in the private runtime folder the environment names
// now, created on first use; empty (and a warning logged) when that folder cannot be had.
QByteArray RendezvousFolder();

// The socket file name of a window of this process with the given title (an untitled name for an
// empty title, which no lookup ever matches).
QByteArray SocketName(const QString& title, quint64 serial);

// A listening, non-blocking socket at the path; -1 when it cannot be made. A stale file of that
// name (left by a dead process whose id we now carry) is removed first.
int ListenAt(const QByteArray& path);

// The titled sockets of other processes whose name matches the title's hash.
std::vector<RemoteWindow> ListTitledWindows(const QString& title);

// Where the socket of a window of another process lives now (after renames); empty when gone.
QByteArray LocateWindowSocket(qint64 pid, quint64 serial);

enum class ConnectOutcome { Connected, Gone, Stale, Failed };
// A blocking connection to a window socket whose peer runs as our user. Gone: no such file. Stale:
// the file is left from a process that ended. Failed: another user's peer or a system error.
int ConnectToWindow(const QByteArray& path, ConnectOutcome* outcome);

}  // namespace win::detail

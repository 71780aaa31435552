// Sends per second of 8 KB copied-data sends between two processes, plain and in nested pairs
// (the handler sends 8 KB back, served inside the sender's wait), each against a raw Unix-socket
// ping-pong of the same sizes measured in the same run.
//
//   bench_sendmessage [seconds per figure, default 1]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win/messages.h"
#include "platform/win/program_path.h"
#include "platform/win/window.h"

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {

// kPlain, kNested and kQuit travel as dwData and tell the peer's handler what to do.
constexpr int kPayload = 8192;
constexpr int kReply = 16;
constexpr quint64 kPlain = 1;
constexpr quint64 kNested = 2;
constexpr quint64 kQuit = 3;

// The raw peer: answers each 8 KB request with 16 bytes; in nested mode it first sends 8 KB back
// and waits for that 16-byte answer, the same traffic a nested pair makes.
[[noreturn]] void RawServer(int fd, bool nested) {
  std::vector<char> buffer(kPayload);
  for (;;) {
    // recv returns 0 once the parent closes its end, which ends the child.
    if (::recv(fd, buffer.data(), buffer.size(), 0) <= 0) ::_exit(0);
    if (nested) {
      ::send(fd, buffer.data(), kPayload, 0);
      if (::recv(fd, buffer.data(), buffer.size(), 0) <= 0) ::_exit(0);
    }
    ::send(fd, buffer.data(), kReply, 0);
  }
}

double RawRate(bool nested, double seconds) {
  int pair[2];
  // SOCK_SEQPACKET keeps message boundaries, so each recv takes exactly one send of 8 KB or 16
  // bytes.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) std::exit(1);
  // The child serves until the parent closes its end; RawServer never returns.
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pair[0]);
    RawServer(pair[1], nested);
  }
  ::close(pair[1]);
  std::vector<char> request(kPayload, 'x'), buffer(kPayload);
  QElapsedTimer clock;
  clock.start();
  long count = 0;
  while (clock.nsecsElapsed() < seconds * 1e9) {
    ::send(pair[0], request.data(), kPayload, 0);
    ::recv(pair[0], buffer.data(), buffer.size(), 0);
    // After the 8 KB comes back, this answers it with 16 bytes and waits for the server's final
    // 16-byte reply.
    if (nested) {
      ::send(pair[0], buffer.data(), kReply, 0);
      ::recv(pair[0], buffer.data(), buffer.size(), 0);
    }
    ++count;
  }
  // The rate is computed before closing and reaping the child, so that shutdown is not counted.
  double rate = count / (clock.nsecsElapsed() / 1e9);
  ::close(pair[0]);
  ::waitpid(child, nullptr, 0);
  return rate;
}

// The window peer: a Qt program whose event loop serves the sends, as the reader's does.
int ServeWindow(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // argv[2] is this window's title and argv[3] the sender's, passed by main.
  QString partner = QString::fromLocal8Bit(argv[3]);
  win::Window window(QString::fromLocal8Bit(argv[2]));
  win::WindowHandle back;
  std::vector<char> payload(kPayload, 'y');
  window.setCopyDataHandler([&](quintptr, const win::CopyDataStruct& data) -> qintptr {
    if (data.dwData == kNested) {
      // The partner is looked up on the first nested send and cached after that.
      if (!back) back = win::FindWindow(partner);
      // The answer to the original send is whatever the sender's own window returns, which is 1
      // for an 8 KB payload.
      return win::SendCopyData(back, kNested, {kNested, kPayload, payload.data()});
    }
    // Quitting is deferred with singleShot so the handler still returns 1 to the quit send before
    // the loop ends.
    if (data.dwData == kQuit) QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return 1;
  });
  return app.exec();
}

double WindowRate(const win::WindowHandle& peer, quint64 code, bool lookUpEachTime, const QString& title,
                  double seconds) {
  std::vector<char> payload(kPayload, 'x');
  QElapsedTimer clock;
  clock.start();
  long count = 0;
  while (clock.nsecsElapsed() < seconds * 1e9) {
    // With lookUpEachTime the FindWindow cost is part of every send.
    win::WindowHandle target = lookUpEachTime ? win::FindWindow(title) : peer;
    // Any answer other than 1 aborts the run.
    if (win::SendCopyData(target, code, {code, kPayload, payload.data()}) != 1) {
      std::fprintf(stderr, "a send failed\n");
      std::exit(1);
    }
    ++count;
  }
  return count / (clock.nsecsElapsed() / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
  // Spawned copies of this program run as the window peer.
  if (argc == 4 && std::strcmp(argv[1], "--serve") == 0) return ServeWindow(argc, argv);
  // atof yields 0 for a non-number, which falls back to one second.
  double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (seconds <= 0) seconds = 1.0;

  // Raw figures are taken first, before any window exists.
  double rawPlain = RawRate(false, seconds);
  double rawNested = RawRate(true, seconds);

  // Random titles keep concurrent runs from finding each other's windows.
  QString title = QUuid::createUuid().toString();
  QString ownTitle = QUuid::createUuid().toString();
  win::Window own(ownTitle);
  // Answers 1 only to 8 KB sends, that is the peer's nested replies.
  own.setCopyDataHandler([](quintptr, const win::CopyDataStruct& data) -> qintptr { return data.cbData == kPayload; });
  QByteArray program = win::ExecutablePath().toLocal8Bit();
  QByteArray serveTitle = title.toLocal8Bit(), partner = ownTitle.toLocal8Bit();
  char serve[] = "--serve";
  char* childArgs[] = {program.data(), serve, serveTitle.data(), partner.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, program.constData(), nullptr, nullptr, childArgs, environ) != 0) return 1;
  win::WindowHandle peer;
  // Polls up to 1,000 times at 10 ms, which is about ten seconds, for the child's window to
  // appear.
  for (int tries = 0; tries < 1000 && !peer; ++tries) {
    peer = win::FindWindow(title);
    if (!peer) ::usleep(10000);
  }
  if (!peer) return 1;

  double plain = WindowRate(peer, kPlain, false, title, seconds);
  double looked = WindowRate(peer, kPlain, true, title, seconds);
  double nested = WindowRate(peer, kNested, false, title, seconds);
  // Sends no data; the peer answers and then leaves its event loop.
  win::SendCopyData(peer, kQuit, {kQuit, 0, nullptr});
  ::waitpid(child, nullptr, 0);

  std::printf("8192-byte synchronous copied-data sends between two processes\n");
  std::printf("%-36s %10.0f /s\n", "raw socket ping-pong", rawPlain);
  // Plain sends are compared with the plain socket figure and nested pairs with the nested one.
  std::printf("%-36s %10.0f /s  ratio %.2f\n", "plain sends", plain, plain / rawPlain);
  std::printf("%-36s %10.0f /s  ratio %.2f\n", "plain sends, looked up each time", looked, looked / rawPlain);
  std::printf("%-36s %10.0f /s\n", "raw socket nested ping-pong", rawNested);
  std::printf("%-36s %10.0f /s  ratio %.2f\n", "nested pairs", nested, nested / rawNested);
  return 0;
}

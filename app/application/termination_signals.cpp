/*
 * Catches termination signals through a pipe: the handler writes one byte per signal into a
 * non-blocking pipe, and a socket notifier on the read end runs the callback on the event loop.
 * The write end reaches the handler through a global, and the earlier handlers are kept in a
 * global array so that the destructor can restore them.
 */
#include "app/application/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 when no one listens.
std::atomic<int> g_writeEnd{-1};
struct sigaction g_earlier[std::size(kSignals)];

extern "C" void WriteSignal(int signal) {
  // The handler may interrupt code that reads errno, so the value that write may change is put
  // back.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (const int fd = g_writeEnd.load(); fd >= 0) {
    // A full pipe already holds a signal to act on: what the write returns changes nothing.
    const ssize_t written = ::write(fd, &number, 1);
    static_cast<void>(written);
  }
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  int ends[2];
  // Without a pipe no handler is installed, and the destructor then sees the invalid write end and
  // restores nothing.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_.Reset(ends[0]);
  writeEnd_.Reset(ends[1]);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
  g_writeEnd = writeEnd_.get();
  struct sigaction action = {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_earlier[i]);
}

TerminationSignals::~TerminationSignals() {
  if (!writeEnd_.valid()) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_earlier[i], nullptr);
  g_writeEnd = -1;
}

void TerminationSignals::OnReadable() {
  unsigned char number = 0;
  if (::read(readEnd_.get(), &number, 1) == 1 && onSignal_) onSignal_(number);
}

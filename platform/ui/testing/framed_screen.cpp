/*
 * Starts a private Xvfb server and an openbox window manager as child processes, and points this
 * process's environment at them. The constructor makes a temporary folder, reads the display
 * number that Xvfb writes to a pipe, and sets DISPLAY and the Qt platform variables. It then waits
 * for openbox's startup command to create a marker file in that folder. Any failure stops setup
 * with error_ set. The destructor terminates whatever was started and removes the folder.
 */
#include "platform/ui/testing/framed_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace ui::testing {
namespace {

// The same deadline bounds both the wait for the display number and the wait for openbox.
constexpr auto kStartTimeout = std::chrono::seconds(30);

// Runs the program with its output dropped; it ends when this process does, however it ends.
// `keep` is a descriptor the program inherits.
pid_t Start(const std::vector<QByteArray>& arguments, int keep = -1) {
  std::vector<char*> argv;
  for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.constData()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the parent died between fork and prctl, no signal would ever come, so the child gives up.
  if (getppid() != parent) _exit(127);
  if (const int null = open("/dev/null", O_RDWR); null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  // The pipe was made with O_CLOEXEC; clearing the flag on keep lets Xvfb inherit the write end
  // across execvp.
  if (keep >= 0) fcntl(keep, F_SETFD, 0);
  execvp(argv[0], argv.data());
  // 127 is the exit status when execvp fails, for example when the program is not installed.
  _exit(127);
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Reaps the child if it has ended, and is true only then.
bool HasExited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

}  // namespace

FramedScreen::FramedScreen(QSize size) {
  QByteArray folder = QDir::tempPath().toLocal8Bit() + "/framed-screen-XXXXXX";
  // mkdtemp replaces XXXXXX in place, inside folder's own buffer.
  if (!mkdtemp(folder.data())) {
    error_ = QStringLiteral("no temporary folder");
    return;
  }
  folder_ = QString::fromLocal8Bit(folder);

  // The server picks a free display and writes its number once it takes connections.
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) {
    error_ = QStringLiteral("no pipe");
    return;
  }
  const QByteArray screen = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
  server_ = Start({"Xvfb", "-displayfd", QByteArray::number(pipe[1]), "-screen", "0", screen, "-nolisten", "tcp"},
                  pipe[1]);
  // With the parent's write end closed, read returns 0 once Xvfb closes its end or exits, which
  // ends the loop early instead of running to the deadline.
  close(pipe[1]);
  QByteArray display;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  for (;;) {
    pollfd readable{pipe[0], POLLIN, 0};
    // The 100 ms poll keeps the deadline checked even when nothing arrives.
    if (poll(&readable, 1, 100) > 0) {
      char c = 0;
      // Reads one byte at a time up to the newline. For example, "99\n" gives display "99" and
      // DISPLAY ":99".
      if (read(pipe[0], &c, 1) != 1 || c == '\n') break;
      display += c;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  close(pipe[0]);
  if (display.isEmpty()) {
    error_ = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
    return;
  }
  setenv("DISPLAY", ":" + display, 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Widgets draw without OpenGL; its driver, loaded and unloaded, leaves memory the leak check
  // cannot name.
  setenv("QT_XCB_GL_INTEGRATION", "none", 1);

  const QByteArray ready = folder + "/ready";
  windowManager_ = Start({"openbox", "--sm-disable", "--startup", "touch " + ready});
  while (!QFile::exists(QString::fromLocal8Bit(ready))) {
    if (HasExited(windowManager_)) {
      // HasExited has already reaped openbox, so the pid is cleared to keep End from signalling
      // and waiting on it.
      windowManager_ = -1;
      error_ = QStringLiteral("openbox did not start (is the openbox package installed?)");
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      error_ = QStringLiteral("openbox did not manage the screen");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

FramedScreen::~FramedScreen() {
  // The window manager ends before the server it runs on.
  End(windowManager_);
  End(server_);
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

}  // namespace ui::testing

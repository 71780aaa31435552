#include "platform/win/program_start.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace win {

bool OpenProgram(const QString& absolutePath, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("%1: %2").arg(absolutePath, why);
    return false;
  };
  if (!absolutePath.startsWith(u'/')) return fail(QStringLiteral("not an absolute path"));
  QByteArray path = QFile::encodeName(absolutePath);
  char* argv[] = {path.data(), nullptr};
  pid_t child = 0;
  int status = ::posix_spawn(&child, path.constData(), nullptr, nullptr, argv, environ);
  if (status != 0) return fail(QString::fromLocal8Bit(std::strerror(status)));
  // Nobody waits for the program, so a thread of its own reaps it when it ends.
  std::thread([child] {
    int ignored = 0;
    while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace win

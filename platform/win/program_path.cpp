/*
 * Reads the /proc/self/exe link; a failure, or a result filling the buffer and so possibly cut
 * short, gives an empty path.
 */
#include "platform/win/program_path.h"

#include <QFile>
#include <climits>
#include <unistd.h>

namespace win {

QString ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  return QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
}

}  // namespace win

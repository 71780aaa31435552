#include "bench/common/process_figures.h"

#include <QFile>
#include <unistd.h>

namespace bench {

double PeakMegabytes(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

void ResetPeak(qint64 pid) {
  QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
  if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");
}

ProcessUse Use(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  // The name in parentheses may hold blanks; minflt, utime and stime are the 8th, 12th and 13th
  // fields after it.
  const QByteArray line = stat.readAll();
  const int nameEnd = line.lastIndexOf(')');
  if (nameEnd < 0) return {};
  const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
  if (fields.size() < 13) return {};
  return {(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK)), fields[7].toLongLong()};
}

}  // namespace bench

#include "bench/common/process_figures.h"

#include <QFile>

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

}  // namespace bench

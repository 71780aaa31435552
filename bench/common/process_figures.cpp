#include "bench/common/process_figures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

qint64 FindProcess(const QString& program) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program) return pid;
  }
  return 0;
}

}  // namespace bench

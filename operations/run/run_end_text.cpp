#include "operations/run/run_end_text.h"

#include <QStringList>

namespace {

QString Counted(int count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

// "1 mailbox, 2 folders and 3 items"; empty when nothing failed.
QString FailedCounts(const RunFailures& failures) {
  QStringList parts;
  if (failures.mailboxes > 0) parts << Counted(failures.mailboxes, "mailbox", "mailboxes");
  if (failures.folders > 0) parts << Counted(failures.folders, "folder", "folders");
  if (failures.items > 0) parts << Counted(failures.items, "item", "items");
  if (parts.isEmpty()) return {};
  const QString last = parts.takeLast();
  return parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace

QString RunCompletedText(const RunFailures& failures) {
  const QString failed = FailedCounts(failures);
  if (failed.isEmpty()) return QStringLiteral("Process completed successfully.");
  return QStringLiteral("Process completed with %1 failed.").arg(failed);
}

QString RunStoppedText(const RunFailures& failures) {
  const QString stopped = QStringLiteral("Process stop by user.");
  const QString failed = FailedCounts(failures);
  return failed.isEmpty() ? stopped : stopped + QStringLiteral(" Before the stop %1 failed.").arg(failed);
}

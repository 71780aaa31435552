#include "operations/run/run_end_text.h"

#include <QStringList>

namespace {

QString Counted(int count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

}  // namespace

QString RunCompletedText(const RunFailures& failures) {
  QStringList parts;
  if (failures.mailboxes > 0) parts << Counted(failures.mailboxes, "mailbox", "mailboxes");
  if (failures.folders > 0) parts << Counted(failures.folders, "folder", "folders");
  if (failures.items > 0) parts << Counted(failures.items, "item", "items");
  if (parts.isEmpty()) return QStringLiteral("Process completed successfully.");
  const QString last = parts.takeLast();
  const QString listed = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  return QStringLiteral("Process completed with %1 failed.").arg(listed);
}

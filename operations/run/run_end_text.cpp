#include "operations/run/run_end_text.h"

#include <QStringList>

namespace {

QString Counted(int count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

// "a", "a and b", "a, b and c".
QString Enumerated(QStringList parts) {
  const QString last = parts.takeLast();
  return parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// "1 mailbox, 2 folders and 3 items failed; 4 folders not exported"; empty when nothing failed.
QString FailureSummary(const RunFailures& failures) {
  QStringList failed;
  if (failures.mailboxes > 0) failed << Counted(failures.mailboxes, "mailbox", "mailboxes");
  if (failures.folders > 0) failed << Counted(failures.folders, "folder", "folders");
  if (failures.items > 0) failed << Counted(failures.items, "item", "items");
  QStringList notExported;
  if (failures.foldersNotExported > 0) notExported << Counted(failures.foldersNotExported, "folder", "folders");
  if (failures.itemsNotExported > 0) notExported << Counted(failures.itemsNotExported, "item", "items");
  QStringList summary;
  if (!failed.isEmpty()) summary << Enumerated(failed) + QStringLiteral(" failed");
  if (!notExported.isEmpty()) summary << Enumerated(notExported) + QStringLiteral(" not exported");
  return summary.join(QStringLiteral("; "));
}

// "1 folder stopped with 13 items not exported."; empty when no folder was cut short.
QString StopSummary(const RunFailures& failures) {
  if (failures.foldersStopped <= 0) return {};
  QString summary = Counted(failures.foldersStopped, "folder", "folders") + QStringLiteral(" stopped");
  if (failures.itemsLeftByStop > 0)
    summary += QStringLiteral(" with ") + Counted(failures.itemsLeftByStop, "item", "items") + QStringLiteral(" not exported");
  return summary + u'.';
}

}  // namespace

QString RunEndText(RunEnd end, const RunFailures& failures) {
  const QString summary = FailureSummary(failures);
  switch (end) {
    case RunEnd::Completed:
      if (summary.isEmpty()) return QStringLiteral("Process completed successfully.");
      return QStringLiteral("Process completed with %1.").arg(summary);
    case RunEnd::Stopped: {
      QStringList texts = {QStringLiteral("Process stop by user.")};
      if (const QString stop = StopSummary(failures); !stop.isEmpty()) texts << stop;
      if (!summary.isEmpty()) texts << QStringLiteral("Before the stop %1.").arg(summary);
      return texts.join(u' ');
    }
    case RunEnd::Failed: break;
  }
  const QString notCompleted = QStringLiteral("Process could not be completed.");
  return summary.isEmpty() ? notCompleted : notCompleted + QStringLiteral(" %1.").arg(summary);
}

QString WithLogRefusal(const QString& endText, const QString& logRefusal) {
  if (logRefusal.isEmpty()) return endText;
  return endText + QStringLiteral("\nNo log was written: ") + logRefusal + u'.';
}

/*
 * Builds the sentences a run shows when it is over, from the counters in RunFailures.
 * FailureSummary joins its groups with "; " in a fixed order: what failed, items left by failed
 * folders, what was not exported, then folders a skip cut short. RunEndText puts that summary
 * after an opening chosen by how the run ended. EndedFromOutsideText puts a given cause and the
 * processed count first. WithLogRefusal appends a closing line when no log was written. No state
 * is kept; each function reads only its arguments.
 */
#include "operations/run/run_end_text.h"

#include <QStringList>

namespace {

// Only exactly 1 takes the singular, so 0 reads "0 items" and a negative count takes the plural
// too.
QString Counted(int count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

// "a", "a and b", "a, b and c".
QString Enumerated(QStringList parts) {
  // takeLast needs a non-empty list; both callers check for that first. Example: ["1 mailbox", "2
  // folders", "3 items"] gives "1 mailbox, 2 folders and 3 items".
  const QString last = parts.takeLast();
  return parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// "2 folders stopped with 13 items not exported" (how: "stopped"), "... and none of the items of 1
// of them exported" for the folders left whole (of folders); empty without such a folder.
QString CutShortSummary(int folders, int itemsLeft, int whole, const char* how) {
  // A zero or negative folder count gives empty text, so callers can test isEmpty to leave the
  // clause out.
  if (folders <= 0) return {};
  QString summary = Counted(folders, "folder", "folders") + u' ' + QLatin1String(how);
  QStringList left;
  if (itemsLeft > 0) left << Counted(itemsLeft, "item", "items") + QStringLiteral(" not exported");
  // whole >= folders means every folder cut short was left whole, so "its" or "their" replaces a
  // number. folders 1, whole 1 gives "1 folder stopped with none of its items exported". folders
  // 3, whole 1 gives "3 folders stopped with none of the items of 1 of them exported".
  if (whole > 0 && whole >= folders)
    left << QLatin1String(folders == 1 ? "none of its items exported" : "none of their items exported");
  else if (whole > 0)
    left << QStringLiteral("none of the items of %1 of them exported").arg(whole);
  // With no items left and no whole folders, the summary stays "2 folders skipped" with no "with"
  // clause.
  if (!left.isEmpty()) summary += QStringLiteral(" with ") + left.join(QStringLiteral(" and "));
  return summary;
}

// "1 mailbox, 2 folders and 3 items failed; 4 folders not exported; 1 folder skipped with 5 items
// not exported"; empty when nothing failed or was skipped.
QString FailureSummary(const RunFailures& failures) {
  QStringList failed;
  if (failures.mailboxes > 0) failed << Counted(failures.mailboxes, "mailbox", "mailboxes");
  if (failures.folders > 0) failed << Counted(failures.folders, "folder", "folders");
  if (failures.items > 0) failed << Counted(failures.items, "item", "items");
  QStringList notExported;
  if (failures.foldersNotExported > 0) notExported << Counted(failures.foldersNotExported, "folder", "folders");
  if (failures.itemsNotExported > 0) notExported << Counted(failures.itemsNotExported, "item", "items");
  // Each group enters only when one of its counts is positive, so zeros never show as "0 folders".
  QStringList summary;
  if (!failed.isEmpty()) summary << Enumerated(failed) + QStringLiteral(" failed");
  if (failures.itemsLeftByFailure > 0)
    summary << Counted(failures.itemsLeftByFailure, "item of a failed folder", "items of failed folders") +
                   QStringLiteral(" not exported");
  if (!notExported.isEmpty()) summary << Enumerated(notExported) + QStringLiteral(" not exported");
  // The skip clause belongs to the summary, so it shows for every kind of end. The stop clause is
  // added only by the callers that report a stop.
  if (const QString skipped = CutShortSummary(failures.foldersSkipped, failures.itemsLeftBySkip, failures.foldersSkippedWhole, "skipped");
      !skipped.isEmpty())
    summary << skipped;
  // All counters at zero or below give an empty summary, which RunEndText reads as success.
  return summary.join(QStringLiteral("; "));
}

}  // namespace

// The summary is built once, before the switch, and is shared by all three endings.
QString RunEndText(RunEnd end, const RunFailures& failures) {
  const QString summary = FailureSummary(failures);
  switch (end) {
    case RunEnd::Completed:
      if (summary.isEmpty()) return QStringLiteral("Process completed successfully.");
      return QStringLiteral("Process completed with %1.").arg(summary);
    case RunEnd::Stopped: {
      // Only a positive foldersStopped adds the stop sentence. A summary follows it, prefixed
      // "Before the stop".
      QStringList texts = {QStringLiteral("Process stop by user.")};
      if (const QString stop = CutShortSummary(failures.foldersStopped, failures.itemsLeftByStop, failures.foldersStoppedWhole, "stopped");
          !stop.isEmpty())
        texts << stop + u'.';
      if (!summary.isEmpty()) texts << QStringLiteral("Before the stop %1.").arg(summary);
      return texts.join(u' ');
    }
    // Failed leaves the switch, as would any value outside the enum. Both end on the "could not be
    // completed" text below.
    case RunEnd::Failed: break;
  }
  const QString notCompleted = QStringLiteral("Process could not be completed.");
  return summary.isEmpty() ? notCompleted : notCompleted + QStringLiteral(" %1.").arg(summary);
}

QString EndedFromOutsideText(const QString& cause, int itemsProcessed, const RunFailures& failures) {
  // The processed count always shows, even as "0 items processed".
  QString done = Counted(itemsProcessed, "item", "items") + QStringLiteral(" processed");
  if (const QString stop = CutShortSummary(failures.foldersStopped, failures.itemsLeftByStop, failures.foldersStoppedWhole, "stopped");
      !stop.isEmpty())
    done += QStringLiteral("; ") + stop;
  QStringList texts = {cause, done + u'.'};
  if (const QString summary = FailureSummary(failures); !summary.isEmpty())
    texts << QStringLiteral("Before the end %1.").arg(summary);
  return texts.join(u' ');
}

QString WithLogRefusal(const QString& endText, const QString& logRefusal) {
  if (logRefusal.isEmpty()) return endText;
  // The refusal is appended as given, after a line break, with a closing full stop added.
  return endText + QStringLiteral("\nNo log was written: ") + logRefusal + u'.';
}

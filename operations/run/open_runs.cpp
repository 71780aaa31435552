/*
 * Keeps each OpenRun in one static list from its construction to its destruction, so that
 * EndOpenRuns and LogQuestionInOpenRuns reach every run still alive.
 */
#include "operations/run/open_runs.h"

#include <QList>
#include <string.h>

namespace {

QList<OpenRun*>& Runs() {
  static QList<OpenRun*> runs;
  return runs;
}

}  // namespace

OpenRun::OpenRun() { Runs().append(this); }

OpenRun::~OpenRun() { Runs().removeOne(this); }

void EndOpenRuns(const QString& cause) {
  // A copy: a run's end may destroy another's page.
  const QList<OpenRun*> runs = Runs();
  // Checked again because an earlier run's end may have destroyed this one.
  for (OpenRun* run : runs)
    if (Runs().contains(run)) run->EndFromOutside(cause);
}

void LogQuestionInOpenRuns(const QString& question, const QString& answer) {
  for (OpenRun* run : Runs()) run->LogQuestion(question, answer);
}

QString EndedBySignalCause(int signal) {
  // Null for a number with no known abbreviation, which is then named by its number.
  const char* abbreviation = ::sigabbrev_np(signal);
  const QString name = abbreviation ? QStringLiteral("SIG") + QLatin1String(abbreviation)
                                    : QStringLiteral("signal %1").arg(signal);
  return QStringLiteral("Tidemark was ended by %1.").arg(name);
}

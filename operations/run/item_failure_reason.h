// The reason a run gives for an item that failed: what the run was doing with it, by the target it
// writes ("The item could not be read for the PST file"), then what went wrong, in the words of
// the part that failed.
#pragma once

#include <QString>

inline QString ItemFailureReason(const QString& whatFailed, const QString& detail) {
  return detail.isEmpty() ? whatFailed + u'.' : whatFailed + QStringLiteral(": ") + detail;
}

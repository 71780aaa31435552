// Dates as text in the strftime-style patterns the save windows offer.
#pragma once

#include <QDateTime>
#include <QString>

// The date and time formatted with the pattern as strftime does in the "C" locale, so day and
// month names read the same on every system. The date's own fields are used, whatever its zone.
QString FormatDatePattern(const QDateTime& dateTime, const QString& pattern);

// OLE automation dates (days since 1899-12-30, the fraction giving the time of day) as the
// item model keeps them, their calendar form, and the OLE date of a date and time, by which the
// filters compare the item summaries' dates.
#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

// The calendar date and time of an OLE date, to the second (UTC, no zone is implied); none for
// values outside the range the platform converts (years 100 to 9999) and for NaN.
std::optional<QDateTime> OleDateToDateTime(double oleDate);

// The OLE date of a local date and time.
double ToOleDate(const QDateTime& dateTime);
// The OLE date of a day at 00:00.
double ToOleDate(QDate day);

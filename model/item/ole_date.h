// OLE automation dates (days since 1899-12-30, the fraction giving the time of day) as the
// item model keeps them, and their calendar form.
#pragma once

#include <QDateTime>
#include <optional>

// The calendar date and time of an OLE date, to the second (UTC, no zone is implied); none for
// values outside the range the platform converts (years 100 to 9999) and for NaN.
std::optional<QDateTime> OleDateToDateTime(double oleDate);

// The filter's dates are OLE automation dates (days since 1899-12-30, the fraction giving the
// time of day), compared by value as the item summaries carry them.
#pragma once

#include <QDate>
#include <QDateTime>

// The OLE date of a local date and time.
double ToOleDate(const QDateTime& dateTime);
// The OLE date of a day at 00:00.
double ToOleDate(QDate day);

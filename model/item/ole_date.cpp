/*
 * Converts between OLE dates and QDateTime through the MAPI time helpers, treating every value as
 * UTC wall-clock time.
 */
#include "model/item/ole_date.h"

#include "formats/mapi/time.h"

std::optional<QDateTime> OleDateToDateTime(double oleDate) {
  const std::optional<int64_t> seconds = mapi::OleDateToUnixSeconds(oleDate);
  if (!seconds) return std::nullopt;
  QDateTime result = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
  // A value the helper accepts can still be invalid for QDateTime or pass the year 9999; such
  // values count as none.
  if (!result.isValid() || result.date().year() > 9999) return std::nullopt;
  return result;
}

double ToOleDate(const QDateTime& dateTime) {
  // The wall-clock fields as they read, whatever zone they were read in.
  return mapi::UnixMsToOleDate(QDateTime(dateTime.date(), dateTime.time(), Qt::UTC).toMSecsSinceEpoch());
}

// Midnight goes through the QDateTime overload, so both forms convert alike.
double ToOleDate(QDate day) { return ToOleDate(QDateTime(day, QTime(0, 0), Qt::UTC)); }

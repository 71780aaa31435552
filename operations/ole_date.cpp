#include "operations/ole_date.h"

#include <cmath>

namespace {

const QDate kOleEpoch(1899, 12, 30);
// 0100-01-01 and the end of 9999-12-31, the range the platform's date type accepts.
constexpr double kFirstOleDate = -657434.0;
constexpr double kLastOleDate = 2958466.0;
constexpr double kMillisecondsPerDay = 86400000.0;

}  // namespace

double ToOleDate(const QDateTime& dateTime) {
  const double days = static_cast<double>(kOleEpoch.daysTo(dateTime.date()));
  const double fraction = dateTime.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
  // Before the epoch the whole days count down while the time of day still counts up.
  return days < 0 ? days - fraction : days + fraction;
}

double ToOleDate(QDate day) { return static_cast<double>(kOleEpoch.daysTo(day)); }

std::optional<QDate> OleDateToDay(double oleDate) {
  if (!std::isfinite(oleDate) || oleDate < kFirstOleDate || oleDate >= kLastOleDate) return std::nullopt;
  return kOleEpoch.addDays(static_cast<qint64>(std::trunc(oleDate)));
}

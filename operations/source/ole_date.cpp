#include "operations/source/ole_date.h"

namespace {

const QDate kOleEpoch(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;

}  // namespace

double ToOleDate(const QDateTime& dateTime) {
  const double days = static_cast<double>(kOleEpoch.daysTo(dateTime.date()));
  const double fraction = dateTime.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
  // Before the epoch the whole days count down while the time of day still counts up.
  return days < 0 ? days - fraction : days + fraction;
}

double ToOleDate(QDate day) { return static_cast<double>(kOleEpoch.daysTo(day)); }

#include "model/item/ole_date.h"

#include <cmath>

namespace {

constexpr double kFirstOleDate = -657434.0;  // 0100-01-01
constexpr double kEndOleDate = 2958466.0;    // 10000-01-01, excluded
constexpr qint64 kSecondsPerDay = 86400;
constexpr double kMillisecondsPerDay = 86400000.0;
QDate OleEpoch() { return QDate(1899, 12, 30); }

}  // namespace

std::optional<QDateTime> OleDateToDateTime(double oleDate) {
  if (!(oleDate >= kFirstOleDate && oleDate < kEndOleDate)) return std::nullopt;
  double wholeDays = std::trunc(oleDate);
  // Before the epoch the fraction still counts forward from midnight: -1.25 is 29 Dec, 06:00.
  auto seconds = static_cast<qint64>(std::llround(std::fabs(oleDate - wholeDays) * kSecondsPerDay));
  QDateTime epoch(OleEpoch(), QTime(0, 0), Qt::UTC);
  QDateTime result = epoch.addDays(static_cast<qint64>(wholeDays)).addSecs(seconds);
  if (!result.isValid() || result.date().year() > 9999) return std::nullopt;
  return result;
}

double ToOleDate(const QDateTime& dateTime) {
  const double days = static_cast<double>(OleEpoch().daysTo(dateTime.date()));
  const double fraction = dateTime.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
  // Before the epoch the whole days count down while the time of day still counts up.
  return days < 0 ? days - fraction : days + fraction;
}

double ToOleDate(QDate day) { return static_cast<double>(OleEpoch().daysTo(day)); }

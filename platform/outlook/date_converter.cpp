// Dates the callers hold in local time become the UTC dates that items store.
#include <QDateTime>
#include <cmath>
#include <ctime>
#include <optional>

#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"

namespace outlook {
namespace {

const QDateTime kOleEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
constexpr double kMsPerDay = 86400000.0;

// OLE dates before the epoch count whole days back and the time of day forward.
qint64 OleDateToMs(double date) {
  const double days = std::trunc(date);
  const double fraction = std::fabs(date - days);
  return static_cast<qint64>(days) * 86400000LL + static_cast<qint64>(std::llround(fraction * kMsPerDay));
}

double MsToOleDate(qint64 ms) {
  const qint64 days = ms >= 0 ? ms / 86400000LL : -((-ms + 86400000LL - 1) / 86400000LL);
  const qint64 within = ms - days * 86400000LL;
  const double fraction = static_cast<double>(within) / kMsPerDay;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

constexpr qint64 kUnixEpochFromOleMs = 25569LL * 86400000LL;
constexpr time_t kSecondsPerDay = 86400;
// 1971 to 2037, where Qt takes local time from the C library as it is.
constexpr time_t kSteadyFrom = 31536000;
constexpr time_t kSteadyUntil = 2145916800;

std::optional<long> UtcOffsetAt(time_t moment) {
  std::tm fields{};
  if (!localtime_r(&moment, &fields)) return std::nullopt;
  return fields.tm_gmtoff;
}

// The UTC moment of a local wall-clock time when the zone keeps one offset for a day either side
// of it, in milliseconds since 1970; none near a change of offset, which Qt's own rules settle.
// Unlike mktime behind Qt, localtime_r does not stat the zone file on every call.
std::optional<qint64> SteadyLocalToUtcMs(qint64 localMs) {
  const qint64 seconds = localMs >= 0 ? localMs / 1000 : -((-localMs + 999) / 1000);
  if (seconds < kSteadyFrom || seconds >= kSteadyUntil) return std::nullopt;
  const time_t moment = static_cast<time_t>(seconds);
  const std::optional<long> offset = UtcOffsetAt(moment - kSecondsPerDay);
  if (!offset || UtcOffsetAt(moment + kSecondsPerDay) != offset || UtcOffsetAt(moment - *offset) != offset)
    return std::nullopt;
  return localMs - static_cast<qint64>(*offset) * 1000;
}

}  // namespace

com::Variant DateConverter::Call(com::DispId id, com::CallKind, const Args& args) {
  if (id != member::date_converter::kConvert) MemberNotFound();
  const double local = Arg(args, 0).ToDate();
  if (!std::isfinite(local) || std::fabs(local) > 2958466.0) Raise(QStringLiteral("The date is out of range."));
  const qint64 localMs = OleDateToMs(local);
  if (const std::optional<qint64> utcMs = SteadyLocalToUtcMs(localMs - kUnixEpochFromOleMs))
    return com::Variant::Date(MsToOleDate(*utcMs + kUnixEpochFromOleMs));
  // Read the wall-clock fields as local time, then express the moment in UTC.
  const QDateTime asUtcFields = kOleEpoch.addMSecs(localMs);
  const QDateTime asLocal(asUtcFields.date(), asUtcFields.time(), Qt::LocalTime);
  return com::Variant::Date(MsToOleDate(kOleEpoch.msecsTo(asLocal.toUTC())));
}

}  // namespace outlook

// Dates the callers hold in local time become the UTC dates that items store.
#include <QDateTime>
#include <ctime>
#include <optional>

#include "formats/mapi/time.h"
#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"

namespace outlook {
namespace {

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
  const std::optional<int64_t> localMs = mapi::OleDateToUnixMs(Arg(args, 0).ToDate());
  if (!localMs) Raise(QStringLiteral("The date is out of range."));
  if (const std::optional<qint64> utcMs = SteadyLocalToUtcMs(*localMs))
    return com::Variant::Date(mapi::UnixMsToOleDate(*utcMs));
  // Read the wall-clock fields as local time, then express the moment in UTC.
  const QDateTime asUtcFields = QDateTime::fromMSecsSinceEpoch(*localMs, Qt::UTC);
  const QDateTime asLocal(asUtcFields.date(), asUtcFields.time(), Qt::LocalTime);
  return com::Variant::Date(mapi::UnixMsToOleDate(asLocal.toMSecsSinceEpoch()));
}

}  // namespace outlook

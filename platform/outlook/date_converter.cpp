// Dates the callers hold in local time become the UTC dates that items store.
#include <QDateTime>
#include <cmath>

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

}  // namespace

com::Variant DateConverter::Call(com::DispId id, com::CallKind, const Args& args) {
  if (id != member::date_converter::kConvert) MemberNotFound();
  const double local = Arg(args, 0).ToDate();
  if (!std::isfinite(local) || std::fabs(local) > 2958466.0) Raise(QStringLiteral("The date is out of range."));
  // Read the wall-clock fields as local time, then express the moment in UTC.
  const QDateTime asUtcFields = kOleEpoch.addMSecs(OleDateToMs(local));
  const QDateTime asLocal(asUtcFields.date(), asUtcFields.time(), Qt::LocalTime);
  return com::Variant::Date(MsToOleDate(kOleEpoch.msecsTo(asLocal.toUTC())));
}

}  // namespace outlook

#include "formats/mapi/time.h"

#include <cmath>

namespace mapi {
namespace {

constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kTicksPerDay = 86400LL * kTicksPerSecond;
// FILETIME of 1899-12-30 00:00, the OLE epoch, is negative: it lies before 1601 + 299 years.
constexpr int64_t kOleEpochFiletime = 94353120000000000LL;
constexpr double kMinOleDate = -657434.0;  // 0100-01-01
constexpr double kMaxOleDate = 2958465.99999999;  // 9999-12-31 23:59:59

}  // namespace

int64_t UnixSecondsToFiletime(int64_t seconds) { return seconds * kTicksPerSecond + kUnixEpochFiletime; }

int64_t FiletimeToUnixSeconds(int64_t filetime) {
  int64_t d = filetime - kUnixEpochFiletime;
  return d >= 0 ? d / kTicksPerSecond : -((-d + kTicksPerSecond - 1) / kTicksPerSecond);
}

std::optional<int64_t> OleDateToFiletime(double oleDate) {
  if (!std::isfinite(oleDate) || oleDate < kMinOleDate || oleDate > kMaxOleDate) return std::nullopt;
  // Negative OLE dates count whole days backwards but the fraction forwards.
  double days = std::trunc(oleDate);
  double fraction = std::fabs(oleDate - days);
  int64_t ticks = static_cast<int64_t>(days) * kTicksPerDay +
                  static_cast<int64_t>(std::llround(fraction * 86400.0 * 1000.0)) * 10000;
  int64_t ft = kOleEpochFiletime + ticks;
  if (ft < 0) return std::nullopt;
  return ft;
}

double FiletimeToOleDate(int64_t filetime) {
  int64_t ticks = filetime - kOleEpochFiletime;
  int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  if (rest < 0) {
    days -= 1;
    rest += kTicksPerDay;
  }
  double fraction = static_cast<double>(rest) / kTicksPerDay;
  // Before the epoch the days count backwards while the time of day still counts forwards.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace mapi

#include "formats/mapi/time.h"

#include <cmath>

namespace mapi {
namespace {

constexpr int64_t kTicksPerMs = 10000LL;
constexpr int64_t kTicksPerSecond = 1000LL * kTicksPerMs;
constexpr int64_t kMsPerDay = 86400000LL;
constexpr int64_t kTicksPerDay = kMsPerDay * kTicksPerMs;
constexpr int64_t kOleEpochUnixMs = -25569LL * kMsPerDay;  // 1899-12-30 00:00
constexpr double kFirstOleDate = -657434.0;                // 0100-01-01
constexpr double kEndOleDate = 2958466.0;                  // 10000-01-01, excluded
constexpr int64_t kEndUnixMs = kOleEpochUnixMs + static_cast<int64_t>(kEndOleDate) * kMsPerDay;

// The OLE date of a count of units since the OLE epoch.
double OleDateOf(int64_t sinceEpoch, int64_t unitsPerDay) {
  int64_t days = sinceEpoch / unitsPerDay;
  int64_t rest = sinceEpoch % unitsPerDay;
  if (rest < 0) {
    days -= 1;
    rest += unitsPerDay;
  }
  const double fraction = static_cast<double>(rest) / static_cast<double>(unitsPerDay);
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace

int64_t UnixSecondsToFiletime(int64_t seconds) { return seconds * kTicksPerSecond + kUnixEpochFiletime; }

int64_t FiletimeToUnixSeconds(int64_t filetime) {
  int64_t d = filetime - kUnixEpochFiletime;
  return d >= 0 ? d / kTicksPerSecond : -((-d + kTicksPerSecond - 1) / kTicksPerSecond);
}

std::optional<int64_t> OleDateToUnixMs(double oleDate) {
  if (!std::isfinite(oleDate) || oleDate < kFirstOleDate || oleDate >= kEndOleDate) return std::nullopt;
  const double days = std::trunc(oleDate);
  const int64_t ms = kOleEpochUnixMs + static_cast<int64_t>(days) * kMsPerDay +
                     static_cast<int64_t>(std::llround(std::fabs(oleDate - days) * static_cast<double>(kMsPerDay)));
  if (ms >= kEndUnixMs) return std::nullopt;
  return ms;
}

std::optional<int64_t> OleDateToUnixSeconds(double oleDate) {
  const std::optional<int64_t> ms = OleDateToUnixMs(oleDate);
  if (!ms) return std::nullopt;
  const int64_t halfUp = *ms + 500;
  return halfUp >= 0 ? halfUp / 1000 : -((-halfUp + 999) / 1000);
}

double UnixMsToOleDate(int64_t unixMs) { return OleDateOf(unixMs - kOleEpochUnixMs, kMsPerDay); }

std::optional<int64_t> OleDateToFiletime(double oleDate) {
  const std::optional<int64_t> ms = OleDateToUnixMs(oleDate);
  if (!ms) return std::nullopt;
  const int64_t filetime = kUnixEpochFiletime + *ms * kTicksPerMs;
  if (filetime < 0) return std::nullopt;
  return filetime;
}

double FiletimeToOleDate(int64_t filetime) {
  return OleDateOf(filetime - kUnixEpochFiletime - kOleEpochUnixMs * kTicksPerMs, kTicksPerDay);
}

}  // namespace mapi

/*
 * Converts between FILETIME ticks of 100 ns, OLE dates, and Unix seconds and milliseconds. An OLE
 * date is turned into Unix milliseconds first, and the FILETIME and seconds forms are built from
 * that. The way back goes through OleDateOf, which splits a count into whole days and a fraction
 * of a day. The functions returning optionals give none for moments outside their range rather
 * than wrapping.
 */
#include "formats/mapi/time.h"

#include <cmath>

namespace mapi {
namespace {

constexpr int64_t kTicksPerMs = 10000LL;
constexpr int64_t kTicksPerSecond = 1000LL * kTicksPerMs;
constexpr int64_t kMsPerDay = 86400000LL;
constexpr int64_t kTicksPerDay = kMsPerDay * kTicksPerMs;
constexpr int64_t kOleDayOfUnixEpoch = 25569;
constexpr int64_t kOleEpochUnixMs = -kOleDayOfUnixEpoch * kMsPerDay;  // 1899-12-30 00:00
constexpr double kFirstOleDate = -657434.0;                // 0100-01-01
constexpr double kEndOleDate = 2958466.0;                  // 10000-01-01, excluded
constexpr int64_t kEndUnixMs = kOleEpochUnixMs + static_cast<int64_t>(kEndOleDate) * kMsPerDay;

// These come to 11644473600 seconds and OLE day 25569 - 134774 = -109205.
constexpr int64_t kUnixEpochSeconds = kUnixEpochFiletime / kTicksPerSecond;
constexpr int64_t kOleDayOfFiletimeEpoch = kOleDayOfUnixEpoch - kUnixEpochFiletime / kTicksPerDay;  // 1601-01-01

// Pairs with FloorDiv: FloorMod(-1, 10) = 9 while FloorDiv(-1, 10) = -1.
int64_t FloorMod(int64_t value, int64_t unit) { return value % unit + (value % unit < 0 ? unit : 0); }

// The OLE date of a count of units since the start of the OLE day `dayOffset` names. Whole days
// are split off first, so that no count a file or a parser gives can overflow.
double OleDateOf(int64_t units, int64_t unitsPerDay, int64_t dayOffset) {
  const int64_t days = FloorDiv(units, unitsPerDay) + dayOffset;
  const double fraction = static_cast<double>(FloorMod(units, unitsPerDay)) / static_cast<double>(unitsPerDay);
  // A moment 18 hours before the OLE epoch has days = -1 and fraction 0.25, so it gives -1 - 0.25
  // = -1.25.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace

std::optional<int64_t> UnixSecondsToFiletime(int64_t seconds) {
  int64_t filetime = 0;
  // Rejects results that overflow int64, and negative results, which are moments before 1601.
  if (__builtin_add_overflow(seconds, kUnixEpochSeconds, &filetime) ||
      __builtin_mul_overflow(filetime, kTicksPerSecond, &filetime) || filetime < 0)
    return std::nullopt;
  return filetime;
}

int64_t FiletimeToUnixSeconds(int64_t filetime) { return FloorDiv(filetime, kTicksPerSecond) - kUnixEpochSeconds; }

std::optional<int64_t> OleDateToUnixMs(double oleDate) {
  if (!std::isfinite(oleDate) || oleDate < kFirstOleDate || oleDate >= kEndOleDate) return std::nullopt;
  const double days = std::trunc(oleDate);
  // The fraction is taken as an absolute value and added, because a negative date still counts its
  // fraction forwards from its day's midnight: -1.25 gives day -1 plus 6 hours.
  const int64_t ms = kOleEpochUnixMs + static_cast<int64_t>(days) * kMsPerDay +
                     static_cast<int64_t>(std::llround(std::fabs(oleDate - days) * static_cast<double>(kMsPerDay)));
  // Rounding can carry a date just below the end past it: 2958465.9999999999 rounds up to the
  // excluded day.
  if (ms >= kEndUnixMs) return std::nullopt;
  return ms;
}

std::optional<int64_t> OleDateToUnixSeconds(double oleDate) {
  const std::optional<int64_t> ms = OleDateToUnixMs(oleDate);
  if (!ms) return std::nullopt;
  // Halves round up: 1500 ms gives 2 and -1500 ms gives -1.
  return FloorDiv(*ms + 500, 1000);
}

double UnixMsToOleDate(int64_t unixMs) { return OleDateOf(unixMs, kMsPerDay, kOleDayOfUnixEpoch); }

std::optional<int64_t> OleDateToFiletime(double oleDate) {
  const std::optional<int64_t> ms = OleDateToUnixMs(oleDate);
  if (!ms) return std::nullopt;
  // Within years 100..9999, ms stays below about 2.6e14, so the product stays under 3e18 and fits
  // in int64.
  const int64_t filetime = kUnixEpochFiletime + *ms * kTicksPerMs;
  if (filetime < 0) return std::nullopt;
  return filetime;
}

double FiletimeToOleDate(int64_t filetime) {
  return OleDateOf(filetime, kTicksPerDay, kOleDayOfFiletimeEpoch);
}

}  // namespace mapi

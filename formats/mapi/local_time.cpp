#include "formats/mapi/local_time.h"

#include <ctime>

#include "formats/mapi/time.h"

namespace mapi {
namespace {

constexpr int64_t kMsPerSecond = 1000;
// Zones change their offset months apart: a day either side of a time brackets at most one change.
constexpr int64_t kDayMs = 86400 * kMsPerSecond;

std::optional<int64_t> OffsetMsAt(int64_t utcMs) {
  const std::optional<int32_t> seconds = UtcOffsetAt(FloorDiv(utcMs, kMsPerSecond));
  if (!seconds) return std::nullopt;
  return int64_t{*seconds} * kMsPerSecond;
}

}  // namespace

// localtime_r rather than mktime: it reads the zone once, where mktime looks at the zone file
// again on every call.
std::optional<int32_t> UtcOffsetAt(int64_t utcSeconds) {
  const std::time_t moment = static_cast<std::time_t>(utcSeconds);
  std::tm fields{};
  if (!localtime_r(&moment, &fields)) return std::nullopt;
  return static_cast<int32_t>(fields.tm_gmtoff);
}

std::optional<int64_t> LocalMsToUtcMs(int64_t localMs) {
  const std::optional<int64_t> before = OffsetMsAt(localMs - kDayMs);
  const std::optional<int64_t> after = OffsetMsAt(localMs + kDayMs);
  if (!before || !after) return std::nullopt;
  // The earlier offset wherever it names the time: all days without a change, and the first of a
  // doubled hour.
  const int64_t withBefore = localMs - *before;
  if (OffsetMsAt(withBefore) == before) return withBefore;
  const int64_t withAfter = localMs - *after;
  if (OffsetMsAt(withAfter) == after) return withAfter;
  // The skipped hour, which neither offset names.
  return withBefore;
}

std::optional<double> LocalOleDateToUtc(double oleDate) {
  const std::optional<int64_t> localMs = OleDateToUnixMs(oleDate);
  if (!localMs) return std::nullopt;
  const std::optional<int64_t> utcMs = LocalMsToUtcMs(*localMs);
  if (!utcMs) return std::nullopt;
  return UnixMsToOleDate(*utcMs);
}

}  // namespace mapi

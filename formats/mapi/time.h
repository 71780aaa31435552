// The one place where times change form: FILETIME (PT_SYSTIME), OLE automation dates (days since
// 1899-12-30, the fraction giving the time of day, as the item model and the object libraries
// keep them) and Unix seconds and milliseconds. Before 1899-12-30 an OLE date counts whole days
// backwards while its fraction still counts forwards from midnight of the day the integer part
// names: -1.25 is 1899-12-29 06:00. Plain C++20, so that every layer can use it.
#pragma once

#include <cstdint>
#include <optional>

namespace mapi {

// Division rounding towards minus infinity, so that moments before an epoch fall in their own unit.
constexpr int64_t FloorDiv(int64_t value, int64_t unit) { return value / unit - (value % unit < 0 ? 1 : 0); }

// FILETIME of 1970-01-01 00:00 UTC.
constexpr int64_t kUnixEpochFiletime = 116444736000000000LL;

// None for moments before 1601 or beyond what a FILETIME holds.
std::optional<int64_t> UnixSecondsToFiletime(int64_t seconds);
int64_t FiletimeToUnixSeconds(int64_t filetime);

// OLE dates outside the range the platform accepts (years 100..9999) have no FILETIME.
std::optional<int64_t> OleDateToFiletime(double oleDate);
double FiletimeToOleDate(int64_t filetime);

// Milliseconds since 1970-01-01 00:00 of an OLE date, to the nearest millisecond; none outside
// years 100..9999 and for NaN.
std::optional<int64_t> OleDateToUnixMs(double oleDate);
double UnixMsToOleDate(int64_t unixMs);
// The same to the nearest second.
std::optional<int64_t> OleDateToUnixSeconds(double oleDate);

}  // namespace mapi

// Conversions between the time forms the engines meet: FILETIME (PT_SYSTIME), OLE automation
// dates (days since 1899-12-30, as the item model keeps them) and Unix seconds.
#pragma once

#include <cstdint>
#include <optional>

namespace mapi {

// FILETIME of 1970-01-01 00:00 UTC.
constexpr int64_t kUnixEpochFiletime = 116444736000000000LL;

int64_t UnixSecondsToFiletime(int64_t seconds);
int64_t FiletimeToUnixSeconds(int64_t filetime);

// OLE dates outside the range the platform accepts (years 100..9999) have no FILETIME.
std::optional<int64_t> OleDateToFiletime(double oleDate);
double FiletimeToOleDate(int64_t filetime);

}  // namespace mapi

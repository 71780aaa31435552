// Seconds since 1970 of a calendar date and time, for tests: read as UTC, or as the local clock
// of the zone in force shows it.
#pragma once

#include <cstdint>
#include <ctime>

namespace common::testing {

inline std::tm CalendarFields(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return fields;
}

inline int64_t UtcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm fields = CalendarFields(year, month, day, hour, minute, second);
  return timegm(&fields);
}

inline int64_t LocalSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm fields = CalendarFields(year, month, day, hour, minute, second);
  return std::mktime(&fields);
}

}  // namespace common::testing

/*
 * Builds GLib dates at the local UTC offset of a given moment, through one helper that moves a UTC
 * date into a fixed-offset zone. Where no local offset is known, UTC is used.
 */
#include "formats/mime/local_date.h"

#include <optional>

#include "formats/mapi/local_time.h"

namespace mime {
namespace {

GDateTime* NewDateTimeAtOffset(int64_t utcSeconds, int32_t offsetSeconds) {
  GDateTime* utc = g_date_time_new_from_unix_utc(utcSeconds);
  if (!utc) return nullptr;
  GTimeZone* zone = g_time_zone_new_offset(offsetSeconds);
  GDateTime* local = g_date_time_to_timezone(utc, zone);
  g_time_zone_unref(zone);
  g_date_time_unref(utc);
  return local;
}

}  // namespace

GDateTime* NewLocalDateTime(int64_t utcSeconds) {
  return NewDateTimeAtOffset(utcSeconds, mapi::UtcOffsetAt(utcSeconds).value_or(0));
}

GDateTime* NewHeaderDateTime(int64_t utcSeconds) {
  const int32_t offset = mapi::UtcOffsetAt(utcSeconds).value_or(0);
  // An offset of 3600 seconds is kept; one of 4075 is no whole number of minutes (4075 % 60 = 55)
  // and becomes 0.
  return NewDateTimeAtOffset(utcSeconds, offset % 60 == 0 ? offset : 0);
}

void SetLocalDate(GMimeMessage* message, int64_t utcSeconds) {
  GDateTime* date = NewHeaderDateTime(utcSeconds);
  if (!date) return;
  g_mime_message_set_date(message, date);
  g_date_time_unref(date);
}

}  // namespace mime

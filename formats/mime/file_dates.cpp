/*
 * Carries an attached message's creation and modification times between MAPI properties and
 * Content-Disposition parameters. The table pairs each parameter with its property, so writing and
 * reading walk the same two entries. Times pass between FILETIME and GLib dates as seconds since
 * 1970.
 */
#include "formats/mime/file_dates.h"

#include <utility>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "formats/mime/local_date.h"

namespace mime {
namespace {

constexpr std::pair<const char*, uint16_t> kDates[] = {{kCreationDate, mapi::id::kCreationTime},
                                                      {kModificationDate, mapi::id::kLastModificationTime}};

}  // namespace

void SetFileDate(GMimeObject* part, const char* parameter, int64_t utcSeconds) {
  GDateTime* date = NewHeaderDateTime(utcSeconds);
  // A moment GLib cannot hold sets nothing, and the part's disposition is left as it was.
  if (!date) return;
  char* text = g_mime_utils_header_format_date(date);
  g_date_time_unref(date);
  // Parameters need a disposition to sit on; one the part already has, inline or attachment, is
  // kept.
  if (!g_mime_object_get_content_disposition(part)) g_mime_object_set_disposition(part, GMIME_DISPOSITION_ATTACHMENT);
  g_mime_object_set_content_disposition_parameter(part, parameter, text);
  g_free(text);
}

void WriteFileDates(const mapi::PropertyBag& message, GMimeObject* part) {
  for (const auto& [parameter, id] : kDates) {
    const mapi::PropValue* value = message.Get(id);
    // Only 64-bit time values are written; a missing property or one of another type is skipped.
    if (const int64_t* filetime = value ? value->As<int64_t>() : nullptr)
      SetFileDate(part, parameter, mapi::FiletimeToUnixSeconds(*filetime));
  }
}

void ReadFileDates(GMimeObject* part, mapi::PropertyBag& message) {
  for (const auto& [parameter, id] : kDates) {
    const char* text = g_mime_object_get_content_disposition_parameter(part, parameter);
    GDateTime* date = text ? g_mime_utils_header_decode_date(text) : nullptr;
    if (!date) continue;
    const std::optional<int64_t> filetime = mapi::UnixSecondsToFiletime(g_date_time_to_unix(date));
    g_date_time_unref(date);
    // A date outside FILETIME's range gives no value, and the property is left as it was.
    if (filetime) message.Set(id, mapi::PropValue::SysTime(*filetime));
  }
}

}  // namespace mime

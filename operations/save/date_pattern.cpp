#include "operations/save/date_pattern.h"

#include <clocale>
#include <ctime>
#include <locale.h>
#include <vector>

namespace {

// Patterns come from a fixed list; the limit only keeps a runaway pattern from growing the
// buffer without end.
constexpr size_t kMaxTextBytes = 64 * 1024;

std::tm ToTm(const QDateTime& dateTime) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  std::tm fields{};
  fields.tm_year = date.year() - 1900;
  fields.tm_mon = date.month() - 1;
  fields.tm_mday = date.day();
  fields.tm_hour = time.hour();
  fields.tm_min = time.minute();
  fields.tm_sec = time.second();
  fields.tm_wday = date.dayOfWeek() % 7;  // Qt counts Monday 1 to Sunday 7
  fields.tm_yday = date.dayOfYear() - 1;
  fields.tm_isdst = -1;
  return fields;
}

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

}  // namespace

QString FormatDatePattern(const QDateTime& dateTime, const QString& pattern) {
  if (pattern.isEmpty() || !dateTime.isValid() || !CLocale()) return {};
  const std::tm fields = ToTm(dateTime);
  const QByteArray format = pattern.toUtf8();
  // strftime gives 0 both for an empty text and for a buffer too small: grow and try again.
  for (size_t size = 256; size <= kMaxTextBytes; size *= 2) {
    std::vector<char> text(size);
    const size_t length = strftime_l(text.data(), text.size(), format.constData(), &fields, CLocale());
    if (length > 0) return QString::fromUtf8(text.data(), static_cast<qsizetype>(length));
  }
  return {};
}

#include "app/views/item_row_order.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

std::optional<qint64> ListDateMoment(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  // Wellhead writes the weekday and the morning or afternoon mark in the C locale's words.
  const QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd MM/dd/yyyy hh:mm AP"));
  if (!when.isValid()) return std::nullopt;
  // Taken as shown: the text holds no zone, so a summer-time change does not reorder it.
  constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
  return when.date().toJulianDay() * kDayMs + when.time().msecsSinceStartOfDay();
}

bool TextBefore(const QString& left, const QString& right) {
  // One collator for the comparisons of a sort, as long as the locale stays: making one costs far
  // more than a comparison.
  static QCollator collator;
  if (collator.locale() != QLocale() || collator.caseSensitivity() != Qt::CaseInsensitive) {
    collator = QCollator(QLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
  }
  return collator.compare(left, right) < 0;
}

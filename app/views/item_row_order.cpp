#include "app/views/item_row_order.h"

#include <unicode/ucol.h>

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <memory>

std::optional<qint64> ListDateMoment(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  // Wellhead writes the weekday and the morning or afternoon mark in the C locale's words.
  const QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd MM/dd/yyyy hh:mm AP"));
  if (!when.isValid()) return std::nullopt;
  // Taken as shown: the text holds no zone, so a summer-time change does not reorder it.
  constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
  return when.date().toJulianDay() * kDayMs + when.time().msecsSinceStartOfDay();
}

namespace {

// The name ICU knows the default locale's collation by; empty, the root collation (the order
// every language's collation starts from), for the C locale, which Qt's own collator orders by
// code point: a program started without a language (under C.UTF-8) would put "Émile" after "Zoe".
QByteArray CollationName() {
  const QLocale locale;
  if (locale.language() == QLocale::C) return {};
  return locale.bcp47Name().toLatin1().replace('-', '_');
}

}  // namespace

bool TextBefore(const QString& left, const QString& right) {
  // One collator for the comparisons of a sort, as long as the locale stays: making one costs far
  // more than a comparison.
  static std::unique_ptr<UCollator, decltype(&ucol_close)> collator(nullptr, &ucol_close);
  static std::optional<QByteArray> openedFor;
  const QByteArray name = CollationName();
  if (name != openedFor) {
    openedFor = name;
    UErrorCode status = U_ZERO_ERROR;
    collator.reset(ucol_open(name.constData(), &status));
    if (U_FAILURE(status)) collator.reset();
    // Letter case aside; accents count after the letters.
    if (collator) ucol_setStrength(collator.get(), UCOL_SECONDARY);
  }
  if (!collator) return QString::compare(left, right, Qt::CaseInsensitive) < 0;
  return ucol_strcoll(collator.get(), reinterpret_cast<const UChar*>(left.utf16()), static_cast<int32_t>(left.size()),
                      reinterpret_cast<const UChar*>(right.utf16()), static_cast<int32_t>(right.size())) == UCOL_LESS;
}

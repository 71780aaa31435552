/*
 * Parses date text of the form month/day/year, with an optional "hh:mm:ss" and AM or PM, into an
 * OLE date. Take cuts fixed-width pieces off the front (2, 2, 4, then 2 each) and trims separators
 * and leading zeros, so one-digit parts followed by '/' still line up.
 */
#include "reader/extract/date_text_parser.h"

#include <QDateTime>
#include <algorithm>

#include "model/item/ole_date.h"

namespace reader {

namespace {

// Removes runs of characters matching drop from both ends.
template <typename Drop>
void TrimRuns(QString& text, Drop drop) {
  qsizetype start = 0;
  while (start < text.size() && drop(text[start])) ++start;
  text.remove(0, start);
  qsizetype end = text.size();
  while (end > 0 && drop(text[end - 1])) --end;
  text.truncate(end);
}

bool IsSpace(QChar c) { return c.isSpace(); }

// Takes the first n characters as a token; the rest remains.
QString Take(QString& remaining, qsizetype n) {
  QString token = remaining.left(n);
  TrimDateToken(token);
  remaining.remove(0, n);
  TrimDateSeparators(remaining);
  return token;
}

// The number the token starts with (blanks and a sign allowed), 0 without digits.
int LeadingNumber(const QString& token) {
  qsizetype i = 0;
  while (i < token.size() && token[i].isSpace()) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == u'+' || token[i] == u'-')) negative = token[i++] == u'-';
  long long value = 0;
  // Digits accumulate up to 2^40 and the result is clamped to ±2^30, so a very long digit string
  // cannot overflow the int.
  for (; i < token.size() && token[i] >= u'0' && token[i] <= u'9'; ++i) value = std::min(value * 10 + (token[i].unicode() - u'0'), 1LL << 40);
  return static_cast<int>(std::clamp(negative ? -value : value, -(1LL << 30), 1LL << 30));
}

// The date range the OLE date type itself accepts.
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

}  // namespace

void TrimDateSeparators(QString& text) {
  TrimRuns(text, IsSpace);
  TrimRuns(text, [](QChar c) { return c == u'/'; });
  TrimRuns(text, [](QChar c) { return c == u':'; });
  TrimRuns(text, IsSpace);
}

// Leading zeros go after the separators: "03" becomes "3", and "00" becomes empty, which fails a
// month, day or year.
void TrimDateToken(QString& text) {
  TrimDateSeparators(text);
  qsizetype zeros = 0;
  while (zeros < text.size() && text[zeros] == u'0') ++zeros;
  text.remove(0, zeros);
}

// Example: "3/5/2021 02:30:45 PM" gives month "3/" as 3, day "5/" as 5, year 2021, hour 2, minute
// 30 and second 45, and with PM the time becomes 14:30:45. The time is used only when hour, minute
// and second were all taken, so "02:30 PM" keeps midnight. "3/5/21" fails the length check for the
// year.
bool ParseDateTimeText(QString text, double& date) {
  if (text.size() < 3) return false;
  const QString month = Take(text, 2);
  if (text.size() < 3) return false;
  const QString day = Take(text, 2);
  if (text.size() < 4) return false;
  const QString year = Take(text, 4);

  QString hour, minute, second;
  bool hourTaken = false, minuteTaken = false, secondTaken = false;
  bool afternoon = false, morning = false;
  if (text.size() > 2) {
    hour = Take(text, 2);
    hourTaken = true;
    if (text.size() > 2) {
      minute = Take(text, 2);
      minuteTaken = true;
      if (text.size() > 2) {
        second = Take(text, 2);
        secondTaken = true;
      }
    }
    QString mark = text.toUpper();
    TrimDateToken(mark);
    afternoon = mark == QStringLiteral("PM");
    morning = mark == QStringLiteral("AM");
  }
  if (month.isEmpty() || day.isEmpty() || year.isEmpty()) return false;

  const QDate calendarDay(LeadingNumber(year), LeadingNumber(month), LeadingNumber(day));
  // Dates QDate rejects, such as 2/30, and years outside 100 to 9999 fail.
  if (!calendarDay.isValid() || calendarDay.year() < kFirstYear || calendarDay.year() > kLastYear) return false;
  QTime time(0, 0, 0);
  if (hourTaken && minuteTaken && secondTaken) {
    int h = LeadingNumber(hour);
    // 12 AM is the hour after midnight, 12 PM the hour after noon.
    if (afternoon && h < 12) h += 12;
    if (morning && h == 12) h = 0;
    time = QTime(h, LeadingNumber(minute), LeadingNumber(second));
    if (!time.isValid()) return false;
  }
  // The date and time are taken as UTC.
  date = ToOleDate(QDateTime(calendarDay, time, Qt::UTC));
  return true;
}

}  // namespace reader

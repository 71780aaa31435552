#include "common/shown_value.h"

namespace {

// Three dots rather than the ellipsis character, which 8-bit texts (Wellhead's log) cannot hold.
constexpr char kEllipsis[] = "...";
constexpr qsizetype kEllipsisLength = sizeof kEllipsis - 1;
constexpr qsizetype kShownStart = (kShownValueLength - kEllipsisLength) * 2 / 3;
constexpr qsizetype kShownEnd = kShownValueLength - kEllipsisLength - kShownStart;

}  // namespace

QString ShownValue(const QString& value) {
  if (value.size() <= kShownValueLength) return value;
  qsizetype start = kShownStart;
  if (value.at(start - 1).isHighSurrogate()) --start;
  qsizetype end = value.size() - kShownEnd;
  if (value.at(end).isLowSurrogate()) ++end;
  return value.left(start) + QLatin1String(kEllipsis) + value.mid(end);
}

QString OnOneLine(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  for (QChar& c : text)
    if (c == u'\n' || c == u'\r') c = u' ';
  return text;
}

namespace {

// Marks that turn the text after them round (a subject "\u202eexe.txt" reads "txt.exe") or break
// its line in some viewers.
bool IsDirectionOrLineMark(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0x2028 || c == 0x2029;
}

}  // namespace

QString WithControlsEscaped(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control)
      escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else if (IsDirectionOrLineMark(c.unicode()))
      escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    else
      escaped += c;
  }
  return escaped;
}

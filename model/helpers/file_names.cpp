#include "model/helpers/file_names.h"

namespace {

bool IsRemovedEverywhere(char32_t c) {
  switch (c) {
    case U'\n': case U'\t': case U'\r': case U'*': case U'/': case U'?':
    case U'<': case U'>': case U'"': case U'|': case U':': case U'\\':
    case 0x7F:
      return true;
    default:
      // Format characters (the bidi overrides and isolates among them) are invisible and can
      // make a name display as something it is not: "\u202Egnp.exe" shows as an image name.
      return QChar::category(c) == QChar::Other_Format;
  }
}

// Removes whole code points, so a format character outside the basic plane goes as one.
void RemoveEverywhere(QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const qsizetype units = pair ? 2 : 1;
    const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
    if (!IsRemovedEverywhere(c)) kept.append(QStringView(text).sliced(i, units));
    i += units;
  }
  text = std::move(kept);
}

qsizetype Utf8Length(char32_t codePoint) {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

}  // namespace

QString RemoveInvalidFileNameCharsKeepDots(QString text) {
  RemoveEverywhere(text);
  // Trailing white space first, then leading, as the names were always cleaned.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  text.truncate(end);
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace()) ++start;
  text.remove(0, start);
  // C0 and C1 controls alike: a C1 control such as U+009B starts a terminal's escape sequence.
  text.removeIf([](QChar c) { return c.unicode() < 32 || (c.unicode() >= 0x80 && c.unicode() <= 0x9F); });
  return text;
}

QString RemoveInvalidFileNameChars(QString text) {
  text = RemoveInvalidFileNameCharsKeepDots(std::move(text));
  if (text == u"." || text == u"..") return QStringLiteral("_");
  return text;
}

int CountSubstring(const QString& text, const QString& part) {
  if (text.isEmpty() || part.isEmpty()) return 0;
  int count = 0;
  for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + part.size())) ++count;
  return count;
}

QString CutToUtf8Bytes(const QString& text, qsizetype maxBytes) {
  qsizetype bytes = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype units = 1;
    char32_t codePoint = text.at(i).unicode();
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      units = 2;
    } else if (text.at(i).isSurrogate()) {
      codePoint = 0xFFFD;  // a lone surrogate is written as the replacement character
    }
    qsizetype next = bytes + Utf8Length(codePoint);
    if (next > maxBytes) break;
    bytes = next;
    i += units;
  }
  return text.left(i);
}

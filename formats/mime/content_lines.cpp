/*
 * Escapes TEXT values and folds finished content lines; the two functions share no state.
 */
#include "formats/mime/content_lines.h"

namespace mime {

std::string EscapedText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      // CRLF counts as one line end, so "a\r\nb" gives a single escaped "\n" between a and b, not
      // two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string FoldedLine(std::string_view line) {
  constexpr size_t kMaxOctets = 75;
  std::string out;
  size_t start = 0;
  // Continuation lines start with a blank, which counts.
  auto room = [&] { return start == 0 ? kMaxOctets : kMaxOctets - 1; };
  while (line.size() - start > room()) {
    size_t end = start + room();
    while (end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    out.append(line.substr(start, end - start)).append("\r\n ");
    start = end;
  }
  return out.append(line.substr(start)).append("\r\n");
}

}  // namespace mime

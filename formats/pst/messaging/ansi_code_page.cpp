/*
 * Rewrites a message's properties so that it declares the ANSI code page kAnsiCodePage instead of
 * another encoding. DeclareAnsiCodePage sets the message code page and passes String8 transport
 * headers through HeadersInAnsiCodePage, which changes the charset parameter of Content-Type
 * fields to windows-1252. When the HTML body is declared as UTF-8, it also converts the body with
 * HtmlInAnsiCodePage and updates its declared code page. The helpers above parse just enough of
 * header fields and HTML tags for this.
 */
#include "formats/pst/messaging/ansi_code_page.h"

#include <algorithm>
#include <cctype>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"

namespace pst::messaging {
namespace {

constexpr int32_t kUtf8CodePage = 65001;

// Matches tag at position at, lowering only ASCII characters of the text, so tag must be given in
// lower case; at must not exceed the text's size.
bool StartsWithTag(std::u16string_view text, size_t at, std::u16string_view tag) {
  if (text.size() - at < tag.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i) {
    const char16_t c = text[at + i];
    if ((c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : c) != tag[i]) return false;
  }
  // The name ends there: "<styles" is no style element.
  const size_t end = at + tag.size();
  return end == text.size() || text[end] == u'>' || text[end] == u'/' || text[end] == u' ' || text[end] == u'\t' ||
         text[end] == u'\r' || text[end] == u'\n';
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A parameter (or the type before them) of a Content-Type field; a charset parameter's value
// replaced.
std::string WithCharset(std::string_view parameter, std::string_view charset) {
  const size_t equals = parameter.find('=');
  // A parameter without '=', such as the media type, comes back unchanged.
  if (equals == std::string_view::npos) return std::string(parameter);
  std::string_view name = parameter.substr(0, equals);
  while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
  if (!SameLetters(name, "charset")) return std::string(parameter);
  size_t start = equals + 1, end = parameter.size();
  while (start < end && IsSpace(parameter[start])) ++start;
  while (end > start && IsSpace(parameter[end - 1])) --end;
  // Only the value between the trimmed ends is swapped, so spacing and a trailing line break
  // survive. For example, ` charset = "utf-8"\r\n` becomes ` charset = windows-1252\r\n`, and the
  // quotes around the old value are dropped with it.
  return std::string(parameter.substr(0, start)).append(charset).append(parameter.substr(end));
}

// A Content-Type field's value, parameter by parameter: they end at semicolons outside quoted
// strings.
std::string ValueWithCharset(std::string_view value, std::string_view charset) {
  std::string out;
  bool quoted = false;
  size_t start = 0;
  // The loop runs one past the end so that the last parameter is flushed. Inside quotes, a
  // backslash skips the next character, so an escaped quote or semicolon does not end anything.
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i + 1 < value.size() && quoted && value[i] == '\\') {
      ++i;
    } else if (i < value.size() && value[i] == '"') {
      quoted = !quoted;
    } else if (i == value.size() || (value[i] == ';' && !quoted)) {
      out.append(WithCharset(value.substr(start, i - start), charset));
      if (i < value.size()) out += ';';
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

std::string HeadersInAnsiCodePage(std::string_view headers) {
  std::string out;
  size_t at = 0;
  while (at < headers.size()) {
    // A field: its line and the lines folded under it.
    size_t end = headers.find('\n', at);
    // A following line that starts with a space or tab continues the field, so a folded
    // Content-Type is rewritten as a whole.
    while (end != std::string_view::npos && end + 1 < headers.size() && (headers[end + 1] == ' ' || headers[end + 1] == '\t'))
      end = headers.find('\n', end + 1);
    end = end == std::string_view::npos ? headers.size() : end + 1;
    const std::string_view field = headers.substr(at, end - at);
    at = end;
    const size_t colon = field.find(':');
    std::string_view name = field.substr(0, colon == std::string_view::npos ? 0 : colon);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    if (!SameLetters(name, "Content-Type")) {
      out.append(field);
      // The header block ends at its empty line.
      if (field == "\n" || field == "\r\n") return out.append(headers.substr(at));
      continue;
    }
    // A Content-Type with no charset parameter still has none afterwards; only an existing one is
    // replaced. The colon is always found here, because a name can only match when a colon was
    // present.
    out.append(field.substr(0, colon + 1)).append(ValueWithCharset(field.substr(colon + 1), "windows-1252"));
  }
  return out;
}

std::string HtmlInAnsiCodePage(std::string_view utf8Html) {
  const std::u16string html = mapi::Utf8ToUtf16(utf8Html);
  std::string out;
  out.reserve(html.size());
  std::u16string_view rawEnd;  // while inside <script> or <style>: its end tag
  for (size_t i = 0; i < html.size(); ++i) {
    const char16_t c = html[i];
    if (c == u'<') {
      if (rawEnd.empty()) {
        if (StartsWithTag(html, i, u"<script")) rawEnd = u"</script";
        if (StartsWithTag(html, i, u"<style")) rawEnd = u"</style";
      } else if (StartsWithTag(html, i, rawEnd)) {
        rawEnd = {};
      }
    }
    // ASCII passes through unchanged, including the tag delimiters examined above.
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < html.size() && html[i + 1] >= 0xDC00 && html[i + 1] <= 0xDFFF;
    if (!rawEnd.empty()) {
      // Inside script or style text, character references are not decoded, so the character is
      // mapped into the ANSI code page instead.
      out += mapi::Utf16ToCp1252(std::u16string_view(html).substr(i, pair ? 2 : 1));
    } else {
      // A surrogate pair is combined into one code point. For example, U+D83D U+DE00 gives 0x10000
      // + (0x3D << 10) + 0x200 = 0x1F600, written as &#128512;. A lone surrogate is written as its
      // own value.
      const char32_t codePoint = pair ? 0x10000 + ((char32_t{c} - 0xD800) << 10) + (html[i + 1] - 0xDC00) : c;
      out += "&#" + std::to_string(static_cast<uint32_t>(codePoint)) + ';';
    }
    if (pair) ++i;
  }
  return out;
}

void DeclareAnsiCodePage(ltp::PropertyMap& message) {
  message[mapi::id::kMessageCodepage] = mapi::PropValue::Int32(kAnsiCodePage);
  const auto headers = message.find(mapi::id::kTransportMessageHeaders);
  // The headers are rewritten only when they are stored as a String8 value.
  if (const std::string* text = headers == message.end() ? nullptr : headers->second.As<std::string>())
    headers->second = mapi::PropValue::String8(HeadersInAnsiCodePage(*text));
  const auto html = message.find(mapi::id::kHtml);
  const mapi::Bytes* bytes = html == message.end() ? nullptr : html->second.As<mapi::Bytes>();
  if (!bytes) return;
  const auto declared = message.find(mapi::id::kInternetCodepage);
  const int32_t* codePage = declared == message.end() ? nullptr : declared->second.As<int32_t>();
  // The HTML is converted only when its declared internet code page is UTF-8; any other
  // declaration, or none, leaves both the HTML and that property as they are.
  if (!codePage || *codePage != kUtf8CodePage) return;
  const std::string converted =
      HtmlInAnsiCodePage(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  html->second = mapi::PropValue::Binary(mapi::Bytes(converted.begin(), converted.end()));
  // After conversion the HTML holds only ANSI bytes, so its declared code page changes with it.
  declared->second = mapi::PropValue::Int32(kAnsiCodePage);
}

}  // namespace pst::messaging

#include "formats/pst/messaging/ansi_code_page.h"

#include <algorithm>
#include <cctype>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"

namespace pst::messaging {
namespace {

constexpr int32_t kUtf8CodePage = 65001;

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

// A Content-Type field's value with the value of its charset parameter replaced.
std::string WithCharset(std::string_view value, std::string_view charset) {
  std::string out;
  size_t at = 0;
  while (at < value.size()) {
    // Up to the next parameter: past the next semicolon outside a quoted string.
    bool quoted = false;
    size_t next = at;
    for (; next < value.size() && (quoted || value[next] != ';'); ++next) {
      if (value[next] == '\\' && quoted) ++next;
      else if (value[next] == '"') quoted = !quoted;
    }
    next = std::min(next + 1, value.size());
    out.append(value.substr(at, next - at));
    at = next;
    size_t name = at;
    while (name < value.size() && IsSpace(value[name])) ++name;
    const size_t equals = value.find('=', name);
    if (equals == std::string_view::npos) continue;
    std::string_view attribute = value.substr(name, equals - name);
    while (!attribute.empty() && IsSpace(attribute.back())) attribute.remove_suffix(1);
    if (!SameLetters(attribute, "charset")) continue;
    size_t start = equals + 1;
    while (start < value.size() && IsSpace(value[start])) ++start;
    size_t end = start;
    if (end < value.size() && value[end] == '"') {
      for (++end; end < value.size() && value[end] != '"'; ++end)
        if (value[end] == '\\') ++end;
      end = std::min(end + 1, value.size());
    } else {
      while (end < value.size() && value[end] != ';' && !IsSpace(value[end])) ++end;
    }
    out.append(value.substr(at, start - at)).append(charset);
    at = end;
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
    out.append(field.substr(0, colon + 1)).append(WithCharset(field.substr(colon + 1), "windows-1252"));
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
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < html.size() && html[i + 1] >= 0xDC00 && html[i + 1] <= 0xDFFF;
    if (!rawEnd.empty()) {
      out += mapi::Utf16ToCp1252(std::u16string_view(html).substr(i, pair ? 2 : 1));
    } else {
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
  if (const std::string* text = headers == message.end() ? nullptr : headers->second.As<std::string>())
    headers->second = mapi::PropValue::String8(HeadersInAnsiCodePage(*text));
  const auto html = message.find(mapi::id::kHtml);
  const mapi::Bytes* bytes = html == message.end() ? nullptr : html->second.As<mapi::Bytes>();
  if (!bytes) return;
  const auto declared = message.find(mapi::id::kInternetCodepage);
  const int32_t* codePage = declared == message.end() ? nullptr : declared->second.As<int32_t>();
  if (!codePage || *codePage != kUtf8CodePage) return;
  const std::string converted =
      HtmlInAnsiCodePage(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  html->second = mapi::PropValue::Binary(mapi::Bytes(converted.begin(), converted.end()));
  declared->second = mapi::PropValue::Int32(kAnsiCodePage);
}

}  // namespace pst::messaging

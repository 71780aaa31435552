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

}  // namespace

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

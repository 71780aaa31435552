#include "formats/mime/keywords.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

#include "formats/mapi/guid.h"
#include "formats/mapi/text.h"
#include "formats/mime/charset.h"
#include "formats/mime/gmime_handles.h"

namespace mime {
namespace {

// A function, not a constant: the set's GUID is a constant of another file, set up in an order
// of the linker's choosing.
mapi::PropName Categories() { return {mapi::guids::kPsPublicStrings, u"Keywords"}; }

constexpr size_t kFoldAt = 78;
// "=?UTF-8?B?" and "?=" around 60 characters of Base64 make a word of 72 characters.
constexpr size_t kEncodedBytesPerWord = 45;

bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }

// Words of letters, digits and the other atom characters, one blank between them. "=" and "?"
// are left out, so that nothing is taken for an encoded word.
bool IsPlainPhrase(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.find("  ") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return g_ascii_isalnum(c) || std::string_view(" !#$%&'*+-/^_`{|}~").find(c) != std::string_view::npos;
  });
}

std::string QuotedString(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Base64 encoded words, each of whole characters.
std::vector<std::string> EncodedWords(std::string_view name) {
  std::vector<std::string> words;
  while (!name.empty()) {
    size_t take = std::min(name.size(), kEncodedBytesPerWord);
    while (take < name.size() && take > 1 && (static_cast<unsigned char>(name[take]) & 0xC0) == 0x80) --take;
    GCharPtr base64(g_base64_encode(reinterpret_cast<const guchar*>(name.data()), take));
    words.push_back(std::string("=?UTF-8?B?") + base64.get() + "?=");
    name.remove_prefix(take);
  }
  return words;
}

// The pieces of one name as the field writes it; a line may be folded between two of them.
std::vector<std::string> PhrasePieces(const std::string& name) {
  if (IsPlainPhrase(name)) return {name};
  if (std::all_of(name.begin(), name.end(), IsPrintableAscii)) return {QuotedString(name)};
  return EncodedWords(name);
}

// The encoded word at the start of the text ("=?charset?encoding?text?="), or nothing. No word
// is longer than 75 characters (RFC 2047 section 2), which also bounds the work of a long field.
std::string_view EncodedWordAt(std::string_view text) {
  constexpr size_t kMaxWord = 75;
  text = text.substr(0, kMaxWord);
  if (!text.starts_with("=?")) return {};
  const size_t charsetEnd = text.find('?', 2);
  if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?') return {};
  const size_t end = text.find("?=", charsetEnd + 3);
  if (end == std::string_view::npos) return {};
  const std::string_view word = text.substr(0, end + 2);
  return word.find_first_of(" \t\r\n") == std::string_view::npos ? word : std::string_view();
}

// The field's value as it stands in the header, from its leading blank to its line feed.
std::string KeywordsField(const std::vector<std::string>& names) {
  std::string field;
  size_t line = std::strlen("Keywords:");
  for (const std::string& name : names) {
    if (!field.empty()) {
      field += ',';
      ++line;
    }
    for (const std::string& piece : PhrasePieces(name)) {
      if (line > std::strlen("Keywords:") && line + 1 + piece.size() > kFoldAt) {
        field += '\n';
        line = 0;
      }
      field += ' ' + piece;
      line += 1 + piece.size();
    }
  }
  return field.empty() ? field : field + '\n';
}

}  // namespace

std::vector<std::string> CategoriesOf(const mapi::PropertyBag& props) {
  std::vector<std::string> names = Utf8TextsOf(props.Get(Categories()));
  std::erase(names, std::string());
  return names;
}

void SetCategories(mapi::PropertyBag& props, const std::vector<std::string>& names) {
  std::vector<std::u16string> texts;
  for (const auto& name : names) texts.push_back(mapi::Utf8ToUtf16(name));
  props.Set(Categories(), mapi::PropValue::MultiUnicode(std::move(texts)));
}

void SetKeywordsHeader(GMimeObject* message, const std::vector<std::string>& names) {
  const std::string keywords = KeywordsField(names);
  if (keywords.empty()) return;
  // Encoded already: GMime would encode the whole list as one text.
  g_mime_object_set_header(message, "Keywords", "", nullptr);
  g_mime_header_set_raw_value(g_mime_header_list_get_header(g_mime_object_get_header_list(message), "Keywords"),
                              keywords.c_str());
}

std::vector<std::string> ParseKeywords(std::string_view value) {
  EnsureGMimeReady();
  // Raw 8-bit text, which some mail programs write, is taken as UTF-8 or else Windows-1252.
  const std::string field = DecodeToUtf8(value, "");
  std::vector<std::string> names;
  std::string name;
  bool blank = false;        // blanks seen since the last piece of the name
  bool afterEncoded = false;  // the last piece was an encoded word
  auto append = [&](std::string_view piece, bool encoded) {
    // Blanks between two encoded words are no part of the text; blanks before the first piece
    // and after the last are no part of the name.
    if (blank && !name.empty() && !(encoded && afterEncoded)) name += ' ';
    name += piece;
    blank = false;
    afterEncoded = encoded;
  };
  auto finish = [&] {
    if (!name.empty()) names.push_back(name);
    name.clear();
    blank = afterEncoded = false;
  };
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '\r' || c == '\n') continue;
    if (c == ' ' || c == '\t') {
      blank = true;
    } else if (c == ',') {
      finish();
    } else if (c == '"') {
      std::string quoted;
      for (++i; i < field.size() && field[i] != '"'; ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) ++i;
        if (field[i] != '\r' && field[i] != '\n') quoted += field[i];
      }
      append(quoted, false);
    } else if (const std::string_view word = EncodedWordAt(std::string_view(field).substr(i)); !word.empty()) {
      GCharPtr decoded(g_mime_utils_header_decode_text(nullptr, std::string(word).c_str()));
      append(decoded ? decoded.get() : "", true);
      i += word.size() - 1;
    } else {
      append(std::string_view(&field[i], 1), false);
    }
  }
  finish();
  return names;
}

}  // namespace mime

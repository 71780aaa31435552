#include "formats/mime/keywords.h"

#include "formats/mapi/guid.h"
#include "formats/mapi/text.h"

namespace mime {
namespace {

// A function, not a constant: the set's GUID is a constant of another file, set up in an order
// of the linker's choosing.
mapi::PropName Categories() { return {mapi::guids::kPsPublicStrings, u"Keywords"}; }

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

std::vector<std::string> CategoriesOf(const mapi::PropertyBag& props) {
  std::vector<std::string> names;
  const mapi::PropValue* value = props.Get(Categories());
  if (!value) return names;
  if (const auto* texts = value->As<std::vector<std::u16string>>())
    for (const auto& text : *texts) names.push_back(mapi::Utf16ToUtf8(text));
  if (const auto* texts = value->As<std::vector<std::string>>())
    for (const auto& text : *texts) names.push_back(mapi::Utf16ToUtf8(mapi::Cp1252ToUtf16(text)));
  return names;
}

void SetCategories(mapi::PropertyBag& props, const std::vector<std::string>& names) {
  std::vector<std::u16string> texts;
  for (const auto& name : names) texts.push_back(mapi::Utf8ToUtf16(name));
  props.Set(Categories(), mapi::PropValue::MultiUnicode(std::move(texts)));
}

std::string KeywordsField(const std::vector<std::string>& names) {
  std::string field;
  for (const auto& name : names) {
    if (name.empty()) continue;
    if (!field.empty()) field += ", ";
    if (name.find_first_of(",\"\\") == std::string::npos) {
      field += name;
      continue;
    }
    field += '"';
    for (char c : name) {
      if (c == '"' || c == '\\') field += '\\';
      field += c;
    }
    field += '"';
  }
  return field;
}

std::vector<std::string> ParseKeywords(std::string_view field) {
  std::vector<std::string> names;
  std::string name;
  bool quoted = false, inQuotes = false;
  auto finish = [&] {
    std::string kept = quoted ? name : Trimmed(name);
    if (!kept.empty()) names.push_back(std::move(kept));
    name.clear();
    quoted = false;
  };
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (inQuotes) {
      if (c == '\\' && i + 1 < field.size()) {
        name += field[++i];
      } else if (c == '"') {
        inQuotes = false;
      } else {
        name += c;
      }
    } else if (c == '"') {
      name = Trimmed(name);
      inQuotes = quoted = true;
    } else if (c == ',') {
      finish();
    } else if (!quoted) {
      name += c;
    }
  }
  finish();
  return names;
}

}  // namespace mime

/*
 * Turns MAPI text properties and bytes in a declared charset into UTF-8. Properties are read
 * either as UTF-16 or as 8-bit Windows-1252 strings. Bytes go through GMime's charset naming and
 * GLib's g_convert, with no conversion when they already match their charset. When the name is
 * unknown or conversion fails, valid UTF-8 is kept as it is and anything else is read as
 * Windows-1252.
 */
#include "formats/mime/charset.h"

#include <glib.h>
#include <gmime/gmime.h>

#include <algorithm>

#include "formats/mapi/text.h"
#include "formats/mime/gmime_handles.h"

namespace mime {
namespace {

// Any conversion failure gives false and leaves out untouched; on success out takes exactly the
// written byte count, so zero bytes inside the text are kept.
bool TryConvert(std::string_view bytes, const char* from, std::string& out) {
  gsize written = 0;
  GError* error = nullptr;
  GCharPtr converted(g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", from, nullptr,
                               &written, &error));
  // The error is only freed; failure is told by the null result.
  if (error) g_error_free(error);
  if (!converted) return false;
  out.assign(converted.get(), written);
  return true;
}

// Text a conversion would give back as it is, so that no converter need be opened for it: valid
// UTF-8 declared as UTF-8 (which the fallback keeps as it is too), or ASCII declared as ASCII.
bool ConvertsToItself(std::string_view bytes, const char* charset) {
  if (g_ascii_strcasecmp(charset, "UTF-8") == 0)
    return g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  if (g_ascii_strcasecmp(charset, "us-ascii") == 0)
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return false;
}

std::string FromUtf8OrCp1252(std::string_view bytes) {
  // Valid UTF-8 is kept byte for byte; anything else is read as Windows-1252.
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return std::string(bytes);
  return mapi::Utf16ToUtf8(mapi::Cp1252ToUtf16(bytes));
}

}  // namespace

std::string Utf8Of(const mapi::PropValue* value) {
  if (!value) return {};
  if (const auto* text = value->As<std::u16string>()) return mapi::Utf16ToUtf8(*text);
  if (const auto* bytes = value->As<std::string>()) return mapi::Utf16ToUtf8(mapi::Cp1252ToUtf16(*bytes));
  return {};
}

std::vector<std::string> Utf8TextsOf(const mapi::PropValue* value) {
  std::vector<std::string> texts;
  if (!value) return texts;
  if (const auto* unicode = value->As<std::vector<std::u16string>>())
    for (const auto& text : *unicode) texts.push_back(mapi::Utf16ToUtf8(text));
  if (const auto* bytes = value->As<std::vector<std::string>>())
    for (const auto& text : *bytes) texts.push_back(mapi::Utf16ToUtf8(mapi::Cp1252ToUtf16(text)));
  return texts;
}

std::string DecodeToUtf8(std::string_view bytes, const std::string& charset) {
  // Empty input gives empty output without setting up GMime.
  if (bytes.empty()) return {};
  if (!charset.empty()) {
    EnsureGMimeReady();
    // When GMime has no name for the charset, both tries below are skipped and the fallback runs.
    const char* name = g_mime_charset_iconv_name(charset.c_str());
    if (name && ConvertsToItself(bytes, name)) return std::string(bytes);
    std::string out;
    if (name && TryConvert(bytes, name, out)) return out;
  }
  return FromUtf8OrCp1252(bytes);
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  if (bytes.empty()) return {};
  // 65001 is the UTF-8 code page, and zero or below means none; both take the
  // UTF-8-or-Windows-1252 path. Other pages become a name such as "CP1251" for 1251.
  if (codePage == 65001 || codePage <= 0) return FromUtf8OrCp1252(bytes);
  std::string out;
  if (TryConvert(bytes, ("CP" + std::to_string(codePage)).c_str(), out)) return out;
  return FromUtf8OrCp1252(bytes);
}

}  // namespace mime

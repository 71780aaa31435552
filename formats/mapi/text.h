// Text conversions the engines need: UTF-8, UTF-16 and Windows-1252 (the ANSI code page of
// the files we write). Invalid input never throws: it becomes U+FFFD or "?".
#pragma once

#include <string>
#include <string_view>

namespace mapi {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Windows-1252. Characters that the code page cannot hold become "?".
std::string Utf16ToCp1252(std::u16string_view utf16);
std::u16string Cp1252ToUtf16(std::string_view bytes);

// UTF-16LE bytes on disk <-> text. An odd trailing byte is dropped.
std::u16string Utf16LeBytesToString(const uint8_t* data, size_t size);
std::string StringToUtf16LeBytes(std::u16string_view text);

}  // namespace mapi

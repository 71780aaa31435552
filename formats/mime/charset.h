// Text of a MIME part in its declared charset, as UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/mapi/prop_value.h"

namespace mime {

// A text property as UTF-8, whichever string type holds it (8-bit strings are Windows-1252);
// empty for none or another type.
std::string Utf8Of(const mapi::PropValue* value);
// The texts of a multi-valued text property as UTF-8, in its order; none for none or another type.
std::vector<std::string> Utf8TextsOf(const mapi::PropValue* value);

// Converts bytes from the charset the part declares. When the charset is unknown or the bytes
// do not fit it, UTF-8 is tried and then Windows-1252, which maps every byte to a character, so
// no byte is ever dropped.
std::string DecodeToUtf8(std::string_view bytes, const std::string& charset);

// Bytes of HTML stored with a Windows code page (PR_INTERNET_CPID), as UTF-8.
std::string CodePageToUtf8(std::string_view bytes, int codePage);

}  // namespace mime

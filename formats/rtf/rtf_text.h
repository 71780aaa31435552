// The text an RTF document shows, as the plain-text body of a message holds it once the store
// has brought it in step with the RTF body.
#pragma once

#include <string>
#include <string_view>

namespace rtf {

// Paragraphs and line breaks end in CR LF, tabs and table cells become tabs, \uN characters and
// the typographic symbols become their characters; font, colour and style tables, pictures,
// field instructions and every ignorable (\*) destination are left out. Bytes outside ASCII
// (\'hh and literal) are read as Windows-1252. Never fails: damaged RTF gives what could be read.
std::u16string RtfToPlainText(std::string_view rtf);

}  // namespace rtf

// The code page of ANSI files: their 8-bit strings are Windows-1252, and each message says so,
// its HTML body included, or readers take the strings for another code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/pst/ltp/property_context.h"

namespace pst::messaging {

inline constexpr int32_t kAnsiCodePage = 1252;

// A message's properties as an ANSI file keeps them: the code page of its strings declared,
// the charset its transport headers name for the body made that code page's, and an HTML body
// in UTF-8 brought into that code page. HTML in another code page keeps it.
void DeclareAnsiCodePage(ltp::PropertyMap& message);

// A header block whose Content-Type fields name Windows-1252 as their charset, where they name
// one: readers take a plain text body to be in the charset its headers name.
std::string HeadersInAnsiCodePage(std::string_view headers);

// UTF-8 HTML as ASCII, which reads the same in any ASCII-based code page: other characters
// become character references, except inside <script> and <style>, which take none and hold
// them as Windows-1252 ("?" for what it lacks).
std::string HtmlInAnsiCodePage(std::string_view utf8Html);

}  // namespace pst::messaging

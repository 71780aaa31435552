// Content lines as iCalendar (RFC 5545) and vCard (RFC 6350) write them.
#pragma once

#include <string>
#include <string_view>

namespace mime {

// A TEXT value: backslash, comma and semicolon escaped, line ends written as "\n".
std::string EscapedText(std::string_view text);

// A content line folded after at most 75 octets, never inside a UTF-8 sequence, with its CRLF.
std::string FoldedLine(std::string_view line);

}  // namespace mime

// How many parts raw MIME data holds, told without building them: the parser makes an object of
// each part, and a hostile message of a few megabytes can hold hundreds of thousands of them.
#pragma once

#include <cstdint>
#include <string_view>

namespace mime {

// The parts GMime's parser makes of the data as a message: its body part, every part of a
// multipart and the multipart itself, and for a message/rfc822 part the part and the body of the
// message inside. The data is read as the parser reads it (header blocks, the boundaries their
// Content-Type fields name, the delimiter lines of the multiparts the scan is in), but only
// header blocks and lines that begin with "--" are looked at. 0 when the parser finds no message
// in the data. Stops counting past limit: the answer is then limit + 1.
int64_t CountMimeParts(std::string_view data, int64_t limit);

}  // namespace mime

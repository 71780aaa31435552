// How many parts raw MIME data holds, told without parsing it: a parser builds an object per part,
// and a hostile message of a few megabytes can hold hundreds of thousands of them.
#pragma once

#include <cstdint>
#include <string_view>

namespace mime {

// The message itself and one part per delimiter line of a boundary that a Content-Type line
// declares (message/rfc822 parts without a multipart body go uncounted). Stops counting past
// limit: the answer is then limit + 1, after one pass over the data at most.
int64_t CountMimeParts(std::string_view data, int64_t limit);

}  // namespace mime

// A write-only GMime stream onto a file that gathers what it is given into one large block and
// writes the block at once: GMime's own buffered stream writes 4 KB at a time, a system call each.
#pragma once

#include <gmime/gmime.h>

#include "common/unique_fd.h"

namespace groupwise {

// The last block goes out on close, which also closes fd; a flush writes nothing, since GMime
// flushes its target after every part.
GMimeStream* NewBlockFileStream(common::UniqueFd fd);
// The errno of the first write or close that failed on the stream; 0 while none has.
int BlockFileStreamError(GMimeStream* stream);

}  // namespace groupwise

// How Tidemark's process keeps the memory of large blocks it frees.
#pragma once

// A run hands Tidemark items of many megabytes one after another (attachments, bodies). glibc
// serves a block above its mmap threshold from a mapping of its own, given back when freed; but
// the first time such a block is freed it raises the threshold past it, and from then on blocks
// of that size come from the heap, whose freed top it keeps. A run after a run then starts from
// the heap the first one grew. Fixed at 256 KB from the start, the threshold stays where it is:
// large blocks keep being mapped apart and go back to the system when freed.
void MapLargeBlocksApart();

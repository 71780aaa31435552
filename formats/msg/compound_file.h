// Compound files (MS-CFB): a storage tree to file bytes (our own writer) and back (libgsf).
#pragma once

#include "formats/msg/storage_tree.h"

namespace msg {

Bytes WriteCompoundFile(const Storage& root);

// Reads every stream of the file. Refuses (MsgError) a file that is no compound file, nests
// storages deeper than maxDepth, or whose streams together claim more bytes than the file has.
// Names are keyed upper-cased.
Storage ReadCompoundFile(const uint8_t* data, size_t size, int maxDepth);

}  // namespace msg

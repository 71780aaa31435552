// Compound files (MS-CFB): a storage tree to file bytes (our own writer) and back (libgsf).
#pragma once

#include <functional>
#include <span>

#include "formats/msg/storage_tree.h"

namespace msg {

// Takes each piece of the file in turn, front to back.
using CompoundSink = std::function<void(std::span<const uint8_t>)>;

// Throws MsgError for a tree no compound file can hold (a name too long, two of one name).
void WriteCompoundFile(const Storage& root, const CompoundSink& out);
Bytes WriteCompoundFile(const Storage& root);

// Reads every stream of the file. Refuses (MsgError) a file that is no compound file, nests
// storages deeper than maxDepth, or whose streams together claim more bytes than the file has.
// Names are keyed upper-cased.
Storage ReadCompoundFile(const uint8_t* data, size_t size, int maxDepth);

}  // namespace msg

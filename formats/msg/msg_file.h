// .msg files (MS-OXMSG) to and from the shared message model: properties of every type,
// recipients, attachments by value, embedded messages and named properties.
#pragma once

#include <string>

#include "formats/mapi/message.h"
#include "formats/msg/msg_layout.h"
#include "formats/msg/storage_tree.h"

namespace msg {

// Embedded messages nest at most this deep, in files we write and in files we read.
constexpr int kMaxEmbeddingDepth = 32;

// Both throw MsgError when the message cannot be stored (a value that does not fit, too many
// named properties, embedding too deep) or the file cannot be written.
Bytes WriteMsg(const mapi::Message& message, MsgFormat format);
void WriteMsgFile(const std::string& path, const mapi::Message& message, MsgFormat format);

// Both throw MsgError when the data is no compound file or has no message property stream.
// Inside a readable file, damaged parts are skipped and the rest is kept.
mapi::Message ReadMsg(const uint8_t* data, size_t size);
mapi::Message ReadMsgFile(const std::string& path);

}  // namespace msg

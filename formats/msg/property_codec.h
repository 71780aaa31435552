// One object's properties in .msg form (MS-OXMSG 2.4): 16-byte entries in the property stream,
// fixed-size values inline, the others in "__substg1.0_" streams beside it.
#pragma once

#include <functional>

#include "formats/mapi/prop_value.h"
#include "formats/msg/msg_layout.h"
#include "formats/msg/storage_tree.h"

namespace msg {

// Appends the entry of one property to entries and adds the streams its value needs. In ANSI
// files Unicode strings are stored as Windows-1252 strings.
void EncodeProperty(uint16_t id, const mapi::PropValue& value, MsgFormat format, Storage& storage,
                    Bytes& entries);

// Reads the entries that follow a header of headerSize bytes. Entries whose value is missing
// or cut short are skipped; embedded-object entries are left to the caller.
void DecodeProperties(const Storage& storage, size_t headerSize,
                      const std::function<void(uint16_t id, mapi::PropValue value)>& sink);

}  // namespace msg

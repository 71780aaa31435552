// Names and fixed sizes of the .msg file format (MS-OXMSG 2.2, 2.4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/prop_type.h"

namespace msg {

// Save-as formats 9 (Unicode strings) and 3 (strings in Windows-1252).
enum class MsgFormat { kUnicode, kAnsi };

namespace layout {

inline constexpr char kPropertiesStream[] = "__properties_version1.0";
inline constexpr char kNameIdStorage[] = "__nameid_version1.0";
inline constexpr char kRecipientPrefix[] = "__recip_version1.0_#";
inline constexpr char kAttachmentPrefix[] = "__attach_version1.0_#";

// Property stream headers: top-level message, embedded message, recipient or attachment.
constexpr size_t kTopLevelHeaderSize = 32;
constexpr size_t kEmbeddedHeaderSize = 24;
constexpr size_t kSubObjectHeaderSize = 8;
constexpr size_t kEntrySize = 16;

constexpr uint32_t kFlagsReadableWritable = 0x00000006;
// Size field of the entry that stands for an embedded message storage.
constexpr uint32_t kStorageEntrySize = 0xFFFFFFFF;
// PR_ATTACH_DATA_OBJ: the embedded message's storage in an attachment.
constexpr uint32_t kAttachDataObjectTag = mapi::PropTag{mapi::id::kAttachDataBin, mapi::PropType::Object}.Raw();
// PR_STORE_SUPPORT_MASK and its bit saying strings are Unicode.
constexpr uint32_t kStoreUnicodeOk = 0x00040000;

std::string SubstgName(uint32_t tag);
std::string MultiValueName(uint32_t tag, uint32_t index);
std::string RecipientStorageName(uint32_t index);
std::string AttachmentStorageName(uint32_t index);

// Class ID that Outlook gives the storage of a message: {00020D0B-0000-0000-C000-000000000046}.
const mapi::Guid& MessageClassId();

}  // namespace layout
}  // namespace msg

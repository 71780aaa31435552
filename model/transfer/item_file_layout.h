// The fixed parts of the item transfer file, shared by its writer and its reader.
#pragma once

#include <QtGlobal>

namespace item_file {

inline constexpr qsizetype kItemHeaderSize = 36;
inline constexpr qsizetype kPropertyBlockSize = 12;
inline constexpr qsizetype kPropertyRecordSize = 80;
inline constexpr qsizetype kNamedRecordSize = 12;
inline constexpr qsizetype kAttachmentsBlockSize = 8;
inline constexpr qsizetype kAttachmentRecordSize = 32;
inline constexpr qsizetype kRecipientCountSize = 4;
inline constexpr qsizetype kRecipientRecordSize = 16;

// Offset of the error text's length in the item header; the normal form stores 2 there.
inline constexpr qsizetype kErrorLengthOffset = 28;

}  // namespace item_file

// Member IDs of the GroupWise objects that the listing routes read.
#pragma once

#include "platform/com/dispatch_object.h"

namespace reader::gw {

constexpr com::DispId kAccountTrash = 0x6001001A;
constexpr com::DispId kTrashName = 0x60010001;
constexpr com::DispId kTrashEntries = 0x60010003;
constexpr com::DispId kTrashEntriesCount = 0x60010001;
constexpr com::DispId kTrashEntryMessage = 0x60010002;

constexpr com::DispId kFolderType = 0x6001000D;
constexpr com::DispId kFolderMessages = 0x6001000A;
constexpr com::DispId kFolderAddressBook = 0x60030000;
constexpr com::DispId kMessagesCount = 0x60010001;
constexpr com::DispId kAddressBookEntries = 0x60010005;
constexpr com::DispId kEntriesCount = 0x60010003;
constexpr com::DispId kEntryDisplayText = 0;
constexpr com::DispId kEntryName = 0x60010000;

constexpr com::DispId kMessageBoxType = 0x60010003;
constexpr com::DispId kMessageExclude = 0x60010009;
constexpr com::DispId kMessageMailFlag = 0x6001001C;
constexpr com::DispId kMessageSender = 0x6001000E;
constexpr com::DispId kMessageClass = 0x60010004;
constexpr com::DispId kMessageItemId = 0x60010012;
constexpr com::DispId kMessageDate = 0x60010008;

// Folder types whose content is an address book, and the box type left out of folders of type 1.
constexpr int kContactFolderType = 14;
constexpr int kSharedContactFolderType = 16;
constexpr int kSkippingFolderType = 1;
constexpr int kSkippedBoxType = 2;
constexpr int kMessageItemType = 3;
constexpr int kEntryKind = 17;

inline bool IsAddressBookFolder(int folderType) {
  return folderType == kContactFolderType || folderType == kSharedContactFolderType;
}

}  // namespace reader::gw

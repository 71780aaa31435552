// Values the GroupWise API gives that the listing routes depend on, and the item types of the
// rows and records they send.
#pragma once

namespace reader::gw {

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

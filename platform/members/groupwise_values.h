// Folder types (the folder's type member) and message box types (the message's box type member)
// with the values GroupWise gives them: the reader maps these values to folder kinds and
// Outlook folder classes, so a post office that numbers them otherwise exports a calendar as
// a mail folder. Wellhead, Tidemark and the stand-in's post offices all take them from here.
#pragma once

#include <cstdint>

namespace groupwise {

namespace folder_type {
// A system folder the API has no type for (the Junk Mail folder among them).
constexpr int32_t kUnknown = 0;
constexpr int32_t kMailbox = 1;
constexpr int32_t kRoot = 2;
constexpr int32_t kQuery = 3;
// The user's own folders.
constexpr int32_t kPersonal = 4;
constexpr int32_t kCabinet = 5;
constexpr int32_t kCalendar = 6;
constexpr int32_t kWorkInProgress = 7;
constexpr int32_t kDocuments = 8;
constexpr int32_t kSentItems = 12;
constexpr int32_t kChecklist = 13;
constexpr int32_t kContacts = 14;
// A personal address book shown as a folder.
constexpr int32_t kUserContacts = 16;
}  // namespace folder_type

// Folders that show the entries of an address book instead of messages; an entry's listing row
// carries its folder's type.
constexpr bool IsAddressBookFolderType(int32_t type) {
  return type == folder_type::kContacts || type == folder_type::kUserContacts;
}

namespace box_type {
constexpr int32_t kOutgoing = 2;
// A task of the user's own, still a draft as kDraft is.
constexpr int32_t kPersonal = 3;
constexpr int32_t kDraft = 4;
}  // namespace box_type

// Listings of the Mailbox folder leave its outgoing items out; Sent Items lists them.
constexpr bool IsOutgoingInMailbox(int32_t folderType, int32_t boxType) {
  return folderType == folder_type::kMailbox && boxType == box_type::kOutgoing;
}

}  // namespace groupwise

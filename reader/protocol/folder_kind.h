// The codes a folder record carries to Tidemark: the folder kind, which is the image of the
// folder's tree item and decides the message class of items created in it, the display code, and
// the numbers that place it in the tree.
#pragma once

#include <cstdint>

namespace folder_kind {
constexpr int32_t kNone = -1;  // a GroupWise folder type that has no kind
constexpr int32_t kCalendar = 1;
constexpr int32_t kWorkInProgress = 2;
constexpr int32_t kMailbox = 3;
constexpr int32_t kJournal = 4;
constexpr int32_t kStickyNotes = 5;
constexpr int32_t kFolder = 6;
constexpr int32_t kSentItems = 7;
constexpr int32_t kChecklist = 8;
constexpr int32_t kTrash = 9;
constexpr int32_t kQuery = 10;
constexpr int32_t kContacts = 11;
constexpr int32_t kAccountRoot = 12;
constexpr int32_t kCabinet = 13;
}  // namespace folder_kind

namespace folder_display {
constexpr int32_t kNone = 0;  // a tree item no folder record made
constexpr int32_t kAccountRoot = 16;
constexpr int32_t kOther = 17;  // no reader sends it; taken as a folder
constexpr int32_t kFolder = 18;

// What the export runs treat as a folder of items; account roots are walked through.
constexpr bool IsProcessableFolder(int32_t code) { return code == kNone || code == kOther || code == kFolder; }
}  // namespace folder_display

namespace folder_numbering {
// The parent of every account's root record, whose own number is the account's.
constexpr int32_t kAccountRootParent = 10;
// The parent of the root's folders; each account numbers its folders on from it.
constexpr int32_t kRootFolderId = 11;
}  // namespace folder_numbering

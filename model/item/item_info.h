// The summary of one item as the reader announces it during a folder transfer.
#pragma once

#include <QString>
#include <cstdint>

// Item kinds, from an item's class name and mail flag: the icon of the item's row in Tidemark's
// list and what the type filter tests. Every address-book entry is a kContact.
namespace item_kind {
constexpr int32_t kMailUnflagged = 0;  // the message's mail flag reads FALSE
constexpr int32_t kMail = 1;           // also every class named nowhere else
constexpr int32_t kAppointment = 7;
constexpr int32_t kDocumentReference = 8;
constexpr int32_t kActivity = 10;
constexpr int32_t kStickyNote = 11;
constexpr int32_t kTask = 14;
constexpr int32_t kNote = 16;
constexpr int32_t kContact = 17;
constexpr int32_t kDistributionList = 18;
}  // namespace item_kind

// The item type of a message's row; an address-book entry's row carries its folder's type.
constexpr int32_t kMessageItemType = 3;

struct ST_GW_ITEM_INFO {
  int32_t flag = -1;      // 0 when the message's mail flag reads FALSE
  QString itemId;         // the GroupWise item ID, or an address-book entry's 1-based index
  QString subject;        // an address-book entry's name
  QString className;      // trimmed and upper-cased; empty for address-book entries
  QString sender;
  double date = 0;        // OLE date; 1900 or earlier means none
  int32_t attachmentFlag = 0;
  int32_t constantField = 1;
  int32_t folderType = 0;  // 0 for the trash
  int32_t kind = 0;        // an item_kind
  int32_t type = 0;        // kMessageItemType, or an address-book entry's folder type

  bool operator==(const ST_GW_ITEM_INFO&) const = default;
};

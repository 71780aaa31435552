// The summary of one item as the reader announces it during a folder transfer.
#pragma once

#include <QString>
#include <cstdint>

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
  int32_t kind = 0;        // 17 for address-book entries
  int32_t type = 0;        // 3 for a message; 14 or 16 (the folder's type) for an address-book entry

  bool operator==(const ST_GW_ITEM_INFO&) const = default;
};

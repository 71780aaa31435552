// The records the programs hold, to and from the payloads of the reader messages that carry
// them, so that both sides read and write a payload the same way.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/item/item_info.h"
#include "reader/protocol/reader_protocol.h"

namespace reader {

// How a side writes a text into a slot; each side cuts a text that does not fit its own way.
using SlotWriter = std::function<void(TextSlot& slot, const QString& text)>;

// RDN_ITEMINFO's payload for an announced item, every byte set; the texts go through write.
ST_GW_ITEM_INFO_MSG EncodeItemInfo(const ST_GW_ITEM_INFO& info, const SlotWriter& write);
ST_GW_ITEM_INFO DecodeItemInfo(const ST_GW_ITEM_INFO_MSG& payload);

// One row of a folder listing (RDN_LISTROW), as the item list takes it.
struct ListRowRecord {
  QString subject;  // an address-book entry's name
  QString sender;
  QString date;     // as the list shows it; empty without a date
  QString itemId;   // or an address-book entry's 1-based index
  int32_t kind = 0;
  uint8_t attachment = 0;  // 1: the message has an attachment worth showing
  int32_t type = 0;

  bool operator==(const ListRowRecord&) const = default;
};

ListRowRecord DecodeListRow(const ST_GW_LIST_ROW& payload);
// Every row of an RDN_LISTROW payload, in order; none when its size is not a whole number of rows
// (a payload cut short or padded is dropped whole rather than read in part).
std::vector<ListRowRecord> DecodeListRows(const void* data, quint32 size);

// A folder the login's walk left out of the tree with everything below it (RDN_LEFTOUTFOLDER).
struct LeftOutFolder {
  QString path;    // as the tree would show it
  QString detail;  // what of it was lost and, when known, why

  bool operator==(const LeftOutFolder&) const = default;
};

LeftOutFolder DecodeLeftOutFolder(const ST_GW_LEFTOUT_FOLDER_MSG& payload);

}  // namespace reader

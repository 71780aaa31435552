/*
 * Converts between the records the programs hold and the fixed-layout reader payloads. Encoding
 * starts from a zeroed payload and hands each text to the caller's SlotWriter; decoding reads each
 * slot through SlotText, up to its first NUL, and copies the number fields one for one.
 */
#include "reader/protocol/payload_codecs.h"

#include <cstring>

namespace reader {

ST_GW_ITEM_INFO_MSG EncodeItemInfo(const ST_GW_ITEM_INFO& info, const SlotWriter& write) {
  // Zeroing first leaves every byte defined, padding included, and a slot the writer fills only in
  // part ends in NULs.
  auto payload = ZeroedPayload<ST_GW_ITEM_INFO_MSG>();
  write(payload.itemId, info.itemId);
  write(payload.subject, info.subject);
  write(payload.className, info.className);
  write(payload.sender, info.sender);
  payload.date = info.date;
  payload.flag = info.flag;
  payload.attachment = info.attachmentFlag;
  payload.constantField = info.constantField;
  payload.folderType = info.folderType;
  payload.kind = info.kind;
  payload.type = info.type;
  return payload;
}

ST_GW_ITEM_INFO DecodeItemInfo(const ST_GW_ITEM_INFO_MSG& payload) {
  ST_GW_ITEM_INFO info;
  info.itemId = SlotText(payload.itemId);
  info.subject = SlotText(payload.subject);
  info.className = SlotText(payload.className);
  info.sender = SlotText(payload.sender);
  info.date = payload.date;
  info.flag = payload.flag;
  info.attachmentFlag = payload.attachment;
  info.constantField = payload.constantField;
  info.folderType = payload.folderType;
  info.kind = payload.kind;
  info.type = payload.type;
  return info;
}

ListRowRecord DecodeListRow(const ST_GW_LIST_ROW& payload) {
  ListRowRecord row;
  row.subject = SlotText(payload.subject);
  row.sender = SlotText(payload.sender);
  row.date = SlotText(payload.date);
  row.itemId = SlotText(payload.itemId);
  row.kind = payload.kind;
  row.attachment = payload.attachment;
  row.type = payload.type;
  return row;
}

std::vector<ListRowRecord> DecodeListRows(const void* data, quint32 size) {
  std::vector<ListRowRecord> rows;
  // Three rows are 24612 bytes and decode; 24613 bytes, zero bytes or a null pointer give an empty
  // list.
  if (!data || size == 0 || size % sizeof(ST_GW_LIST_ROW) != 0) return rows;
  rows.reserve(size / sizeof(ST_GW_LIST_ROW));
  const char* bytes = static_cast<const char*>(data);
  for (quint32 offset = 0; offset < size; offset += sizeof(ST_GW_LIST_ROW)) {
    ST_GW_LIST_ROW row;
    // Copying into a local row, rather than casting the pointer, needs no alignment of the
    // incoming bytes.
    std::memcpy(&row, bytes + offset, sizeof row);
    rows.push_back(DecodeListRow(row));
  }
  return rows;
}

LeftOutFolder DecodeLeftOutFolder(const ST_GW_LEFTOUT_FOLDER_MSG& payload) {
  return {SlotText(payload.path), SlotText(payload.detail)};
}

}  // namespace reader

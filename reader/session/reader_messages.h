// The reader messages between Tidemark's bridge and Wellhead: codes, payloads byte by byte, the
// rendezvous title and the string slots. Payload structures match the wire layout exactly
// (little-endian, UTF-16 slots of 1024 units), so a received payload is copied into one after
// its size has been checked.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace reader {

// Requests, Tidemark to Wellhead.
constexpr int RDM_LOGIN = 0x600;
constexpr int RDM_CLOSE = 0x601;
constexpr int RDM_LISTFOLDER = 0x603;
constexpr int RDM_SENDFOLDER = 0x604;
constexpr int RDM_QUIT = 0x606;
constexpr int RDM_PREVIEWITEM = 0x607;
constexpr int RDM_PREVIEWCONTACT = 0x608;
constexpr int RDM_GETITEM = 0x609;
constexpr int RDM_GETCONTACT = 0x610;
constexpr int RDM_GETCURRENTITEM = 0x611;
constexpr int RDM_GETCURRENTCONTACT = 0x612;
constexpr int RDM_SETRUNSTATE = 0x705;
constexpr int RDM_SAVEATTACHMENT = 0x706;

// Notifications, Wellhead to Tidemark's bridge window.
constexpr int RDN_TREERESET = 0x700;
constexpr int RDN_ADDFOLDER = 0x701;
constexpr int RDN_ITEMCOUNT = 0x702;
constexpr int RDN_LISTROW = 0x703;
constexpr int RDN_ITEMINFO = 0x704;
constexpr int RDN_PING = 0x707;

// RDN_ITEMCOUNT carries this in place of a count when the requested folder path names neither
// a folder nor the trash: an empty folder announces 0, a missing one this.
constexpr int32_t kItemCountFolderNotFound = -1;

// Joins the segments of a folder path: the account's name, then one folder name per level.
inline constexpr char16_t kFolderPathSeparator[] = u"<<GWTAG>>";

// The title a freshly started Wellhead takes, so that Tidemark can find it.
inline constexpr char16_t kRendezvousTitle[] = u"5744783376191XFSTFIEP";

constexpr int kSlotUnits = 1024;
using Slot = char16_t[kSlotUnits];

struct ST_GW_LOGIN_MSG {
  int32_t reserved;
  Slot guiCaption;
  Slot readerTitle;
  Slot bridgeTitle;
};

struct ST_GW_LISTFOLDER_MSG {
  int32_t reserved;
  Slot folderPath;
};

struct ST_GW_PATH_MSG {
  Slot path;
};

struct ST_GW_ITEM_REQUEST_MSG {
  Slot key;  // item id, or the 1-based index of an address-book entry in decimal
  Slot path;
};

struct ST_GW_ATTACHMENT_REQUEST_MSG {
  int32_t position;
  Slot folder;
  Slot fileName;
  Slot responsePath;
};

struct ST_GW_FOLDER_MSG {
  Slot name;
  int32_t kind;
  int32_t displayCode;
  int32_t parentId;
  int32_t ownId;
  int32_t accountId;
};

struct ST_GW_LIST_ROW {
  Slot subject;
  Slot sender;
  Slot date;
  Slot itemId;
  int32_t kind;
  uint8_t attachment;
  uint8_t padding[3];
  int32_t type;
};

struct ST_GW_ITEM_INFO_MSG {
  Slot itemId;
  Slot subject;
  Slot className;
  Slot sender;
  double date;
  int32_t flag;
  int32_t attachment;
  int32_t fixedOne;
  int32_t folderType;
  int32_t kind;
  int32_t type;
};

struct ST_GW_RUNSTATE_MSG {
  int32_t runState;
};

static_assert(sizeof(ST_GW_LOGIN_MSG) == 6148 && offsetof(ST_GW_LOGIN_MSG, bridgeTitle) == 4100);
static_assert(sizeof(ST_GW_LISTFOLDER_MSG) == 2052);
static_assert(sizeof(ST_GW_PATH_MSG) == 2048);
static_assert(sizeof(ST_GW_ITEM_REQUEST_MSG) == 4096);
static_assert(sizeof(ST_GW_ATTACHMENT_REQUEST_MSG) == 6148 &&
              offsetof(ST_GW_ATTACHMENT_REQUEST_MSG, responsePath) == 4100);
static_assert(sizeof(ST_GW_FOLDER_MSG) == 2068 && offsetof(ST_GW_FOLDER_MSG, accountId) == 2064);
static_assert(sizeof(ST_GW_LIST_ROW) == 8204 && offsetof(ST_GW_LIST_ROW, attachment) == 8196 &&
              offsetof(ST_GW_LIST_ROW, type) == 8200);
static_assert(sizeof(ST_GW_ITEM_INFO_MSG) == 8224 && offsetof(ST_GW_ITEM_INFO_MSG, date) == 8192 &&
              offsetof(ST_GW_ITEM_INFO_MSG, type) == 8220);
static_assert(sizeof(ST_GW_RUNSTATE_MSG) == 4);

// The payload as a record, or nothing when fewer bytes came than the record needs: a short
// payload is dropped rather than read past its end. Longer payloads are read up to the
// record's size.
template <typename Payload>
std::optional<Payload> ReadPayload(const QByteArray& bytes) {
  static_assert(std::is_trivially_copyable_v<Payload>);
  if (bytes.size() < static_cast<qsizetype>(sizeof(Payload))) return std::nullopt;
  Payload payload;
  std::memcpy(&payload, bytes.constData(), sizeof(Payload));
  return payload;
}

template <typename Payload>
QByteArray PayloadBytes(const Payload& payload) {
  static_assert(std::is_trivially_copyable_v<Payload>);
  return QByteArray(reinterpret_cast<const char*>(&payload), sizeof(Payload));
}

// The slot's text up to its first NUL, never past the slot's end.
QString SlotText(const Slot& slot);

// Clears the whole slot, then copies the text: whole up to 1023 units, else its first 1022.
void WriteSlot(Slot& slot, const QString& text);

// Fresh notification payloads, as the sender starts from them.
void InitFolderRecord(ST_GW_FOLDER_MSG& record);
void InitListRow(ST_GW_LIST_ROW& row);
void InitItemInfoPayload(ST_GW_ITEM_INFO_MSG& info);

}  // namespace reader

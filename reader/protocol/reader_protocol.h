// The reader messages between Tidemark's bridge and Wellhead, shared by both sides: codes, the
// payloads byte by byte, the rendezvous title and reading the text slots. Payload structures
// match the wire layout exactly (little-endian, UTF-16 slots of 1024 units), so a received
// payload is copied into one after its size has been checked. How a side writes a text into a
// slot is its own: each side keeps its writer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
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
// One or more ST_GW_LIST_ROW back to back, in listing order.
constexpr int RDN_LISTROW = 0x703;
constexpr int RDN_ITEMINFO = 0x704;
constexpr int RDN_PING = 0x707;
// A folder the login's walk could not read and left out with everything below it, after its
// tree's RDN_TREERESET; one per folder.
constexpr int RDN_LEFTOUTFOLDER = 0x708;

// RDN_ITEMCOUNT carries this in place of a count when the requested folder path names neither
// a folder nor the trash: an empty folder announces 0, a missing one this.
constexpr int32_t kItemCountFolderNotFound = -1;

// The answer to a request Wellhead served.
constexpr int kAnswerServed = 0;
// The answer to a login, listing or folder transfer that Wellhead could not serve because other
// work holds its GroupWise session or it is ending.
constexpr int kAnswerBusy = 1;
// The answer to a listing or folder transfer that found its folder but could not read all of its
// items. Why is the error text of the item transfer file that the next RDM_GETCURRENTITEM or
// RDM_GETCURRENTCONTACT asks for.
constexpr int kAnswerFailed = 2;
// Added to the answer of a listing that the user stopped before the folder's end (alone, or with
// kAnswerFailed when items before the stop could not be read).
constexpr int kAnswerStopped = 4;

// The title a freshly started Wellhead takes, so that Tidemark can find it; a login request
// renames it.
inline constexpr char16_t kRendezvousTitle[] = u"5744783376191XFSTFIEP";

constexpr int kSlotUnits = 1024;
using TextSlot = char16_t[kSlotUnits];

struct ST_GW_LOGIN_MSG {
  int32_t reserved;
  TextSlot guiCaption;   // Tidemark's main-window caption; empty: the titles only
  TextSlot readerTitle;  // Wellhead's new window title
  TextSlot bridgeTitle;  // the window every notification goes to
};

struct ST_GW_LISTFOLDER_MSG {
  int32_t reserved;
  TextSlot folderPath;
};

// RDM_SENDFOLDER's folder path, or the transfer file path of RDM_GETCURRENTITEM/CONTACT.
struct ST_GW_PATH_MSG {
  TextSlot path;
};

struct ST_GW_ITEM_REQUEST_MSG {
  TextSlot key;  // item ID, or the 1-based index of an address-book entry in decimal
  TextSlot path;
};

struct ST_GW_ATTACHMENT_REQUEST_MSG {
  int32_t position;
  TextSlot folder;
  TextSlot fileName;
  TextSlot responsePath;
};

// RDM_QUIT, RDM_SETRUNSTATE (the run state), RDN_ITEMCOUNT and RDN_PING.
struct ST_GW_INT_MSG {
  int32_t value;
};

struct ST_GW_FOLDER_MSG {
  TextSlot name;
  int32_t kind;
  int32_t displayCode;
  int32_t parentId;
  int32_t ownId;
  int32_t accountId;
};

struct ST_GW_LIST_ROW {
  TextSlot subject;
  TextSlot sender;
  TextSlot date;
  TextSlot itemId;
  int32_t kind;
  uint8_t attachment;  // a byte in a 32-bit field
  uint8_t padding[3];
  int32_t type;
};

struct ST_GW_ITEM_INFO_MSG {
  TextSlot itemId;
  TextSlot subject;
  TextSlot className;
  TextSlot sender;
  double date;
  int32_t flag;
  int32_t attachment;
  int32_t constantField;  // 1 as Wellhead sends it
  int32_t folderType;
  int32_t kind;
  int32_t type;
};

struct ST_GW_LEFTOUT_FOLDER_MSG {
  TextSlot path;    // the folder as the tree shows it, levels joined with a backslash
  TextSlot detail;  // what of it was lost and, when known, why
};

static_assert(sizeof(ST_GW_LOGIN_MSG) == 6148 && offsetof(ST_GW_LOGIN_MSG, guiCaption) == 4 &&
              offsetof(ST_GW_LOGIN_MSG, readerTitle) == 2052 && offsetof(ST_GW_LOGIN_MSG, bridgeTitle) == 4100);
static_assert(sizeof(ST_GW_LISTFOLDER_MSG) == 2052 && offsetof(ST_GW_LISTFOLDER_MSG, folderPath) == 4);
static_assert(sizeof(ST_GW_PATH_MSG) == 2048);
static_assert(sizeof(ST_GW_ITEM_REQUEST_MSG) == 4096 && offsetof(ST_GW_ITEM_REQUEST_MSG, path) == 2048);
static_assert(sizeof(ST_GW_ATTACHMENT_REQUEST_MSG) == 6148 && offsetof(ST_GW_ATTACHMENT_REQUEST_MSG, folder) == 4 &&
              offsetof(ST_GW_ATTACHMENT_REQUEST_MSG, fileName) == 2052 &&
              offsetof(ST_GW_ATTACHMENT_REQUEST_MSG, responsePath) == 4100);
static_assert(sizeof(ST_GW_INT_MSG) == 4);
static_assert(sizeof(ST_GW_LEFTOUT_FOLDER_MSG) == 4096 && offsetof(ST_GW_LEFTOUT_FOLDER_MSG, detail) == 2048);
static_assert(sizeof(ST_GW_FOLDER_MSG) == 2068 && offsetof(ST_GW_FOLDER_MSG, kind) == 2048 &&
              offsetof(ST_GW_FOLDER_MSG, displayCode) == 2052 && offsetof(ST_GW_FOLDER_MSG, parentId) == 2056 &&
              offsetof(ST_GW_FOLDER_MSG, ownId) == 2060 && offsetof(ST_GW_FOLDER_MSG, accountId) == 2064);
static_assert(sizeof(ST_GW_LIST_ROW) == 8204 && offsetof(ST_GW_LIST_ROW, sender) == 2048 &&
              offsetof(ST_GW_LIST_ROW, date) == 4096 && offsetof(ST_GW_LIST_ROW, itemId) == 6144 &&
              offsetof(ST_GW_LIST_ROW, kind) == 8192 && offsetof(ST_GW_LIST_ROW, attachment) == 8196 &&
              offsetof(ST_GW_LIST_ROW, type) == 8200);
static_assert(sizeof(ST_GW_ITEM_INFO_MSG) == 8224 && offsetof(ST_GW_ITEM_INFO_MSG, subject) == 2048 &&
              offsetof(ST_GW_ITEM_INFO_MSG, className) == 4096 && offsetof(ST_GW_ITEM_INFO_MSG, sender) == 6144 &&
              offsetof(ST_GW_ITEM_INFO_MSG, date) == 8192 && offsetof(ST_GW_ITEM_INFO_MSG, flag) == 8200 &&
              offsetof(ST_GW_ITEM_INFO_MSG, attachment) == 8204 && offsetof(ST_GW_ITEM_INFO_MSG, constantField) == 8208 &&
              offsetof(ST_GW_ITEM_INFO_MSG, folderType) == 8212 && offsetof(ST_GW_ITEM_INFO_MSG, kind) == 8216 &&
              offsetof(ST_GW_ITEM_INFO_MSG, type) == 8220);

// The payload as a record; nothing for a missing or short payload, which is dropped rather
// than read past its end. Longer payloads are read up to the record's size.
template <typename Payload>
std::optional<Payload> ReadPayload(const void* data, quint32 size) {
  static_assert(std::is_trivially_copyable_v<Payload>);
  if (!data || size < sizeof(Payload)) return std::nullopt;
  Payload payload;
  std::memcpy(&payload, data, sizeof(Payload));
  return payload;
}

template <typename Payload>
std::optional<Payload> ReadPayload(const QByteArray& bytes) {
  return ReadPayload<Payload>(bytes.constData(), static_cast<quint32>(bytes.size()));
}

template <typename Payload>
QByteArray PayloadBytes(const Payload& payload) {
  static_assert(std::is_trivially_copyable_v<Payload>);
  return QByteArray(reinterpret_cast<const char*>(&payload), sizeof(Payload));
}

// A payload record with every byte zero, as a sender starts from it.
template <typename Payload>
Payload ZeroedPayload() {
  static_assert(std::is_trivially_copyable_v<Payload>);
  Payload payload;
  std::memset(&payload, 0, sizeof payload);
  return payload;
}

// The slot's text up to its first NUL, never past the slot's end.
QString SlotText(const TextSlot& slot);

}  // namespace reader

// Tidemark's side of the reader messages: request and notification codes and the payloads byte
// by byte (little-endian, text slots of 1024 UTF-16 units).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

// Requests to Wellhead.
constexpr int RDM_LOGIN = 0x600;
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

// Notifications from Wellhead.
constexpr int RDN_TREERESET = 0x700;
constexpr int RDN_ADDFOLDER = 0x701;
constexpr int RDN_ITEMCOUNT = 0x702;
constexpr int RDN_LISTROW = 0x703;
constexpr int RDN_ITEMINFO = 0x704;
constexpr int RDN_PING = 0x707;

// The title a freshly started Wellhead carries until a login request renames it.
inline constexpr char16_t kReaderStartTitle[] = u"5744783376191XFSTFIEP";

constexpr int kSlotUnits = 1024;
using TextSlot = char16_t[kSlotUnits];

struct ST_GW_LOGIN_MSG {
  int32_t zero;
  TextSlot caption;
  TextSlot readerTitle;
  TextSlot ownTitle;
};

struct ST_GW_LISTFOLDER_MSG {
  int32_t zero;
  TextSlot path;
};

struct ST_GW_PATH_MSG {
  TextSlot path;
};

struct ST_GW_ITEM_REQUEST_MSG {
  TextSlot key;  // item ID, or the 1-based address-book entry index in decimal
  TextSlot path;
};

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
  int32_t attachment;  // only the low byte counts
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
  int32_t constantField;
  int32_t folderType;
  int32_t kind;
  int32_t type;
};

static_assert(sizeof(ST_GW_LOGIN_MSG) == 6148 && offsetof(ST_GW_LOGIN_MSG, ownTitle) == 4100);
static_assert(sizeof(ST_GW_LISTFOLDER_MSG) == 2052);
static_assert(sizeof(ST_GW_PATH_MSG) == 2048);
static_assert(sizeof(ST_GW_ITEM_REQUEST_MSG) == 4096);
static_assert(sizeof(ST_GW_INT_MSG) == 4);
static_assert(sizeof(ST_GW_FOLDER_MSG) == 2068 && offsetof(ST_GW_FOLDER_MSG, accountId) == 2064);
static_assert(sizeof(ST_GW_LIST_ROW) == 8204 && offsetof(ST_GW_LIST_ROW, type) == 8200);
static_assert(sizeof(ST_GW_ITEM_INFO_MSG) == 8224 && offsetof(ST_GW_ITEM_INFO_MSG, date) == 8192 &&
              offsetof(ST_GW_ITEM_INFO_MSG, type) == 8220);

// Clears the slot and copies at most its first 1023 units, ending with a NUL unit.
void CopyToSlot(TextSlot& slot, const QString& text);
// The slot's text up to its first NUL unit, never past the slot.
QString SlotText(const TextSlot& slot);

// The payload as a record; nothing for a missing or short payload, which is dropped rather
// than read past its end.
template <typename Payload>
std::optional<Payload> ReadPayload(const void* data, quint32 size) {
  static_assert(std::is_trivially_copyable_v<Payload>);
  if (!data || size < sizeof(Payload)) return std::nullopt;
  Payload payload;
  std::memcpy(&payload, data, sizeof(Payload));
  return payload;
}

// A zeroed payload record.
template <typename Payload>
Payload ZeroedPayload() {
  static_assert(std::is_trivially_copyable_v<Payload>);
  Payload payload;
  std::memset(&payload, 0, sizeof payload);
  return payload;
}

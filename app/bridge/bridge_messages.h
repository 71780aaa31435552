// Messages between the windows inside Tidemark.
#pragma once

#include <QtGlobal>

constexpr quint32 UM_REQUESTDONE = 0x410;
constexpr quint32 UM_READERNOTIFY = 0x412;
constexpr quint32 UM_SHUTDOWNREADER = 0x414;
constexpr quint32 UM_RUNCOUNTER = 0x501;

// wParam of UM_READERNOTIFY.
constexpr quintptr RNC_ITEMINFO = 0x424;
constexpr quintptr RNC_PING = 0x426;
// Two further codes that no Wellhead sends; a receiver takes them as it takes a ping.
constexpr quintptr RNC_UNUSED_423 = 0x423;
constexpr quintptr RNC_UNUSED_425 = 0x425;

// A UM_READERNOTIFY that only asks the receiver to pump its waiting messages.
constexpr bool IsPumpOnlyNotice(quintptr code) {
  return code == RNC_PING || code == RNC_UNUSED_423 || code == RNC_UNUSED_425;
}

// wParam of the forwarded item count (UM_RUNCOUNTER); lParam the count.
constexpr quintptr RUN_ITEM_COUNT = 0x502;

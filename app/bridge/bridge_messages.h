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
// wParam of the forwarded item count (UM_RUNCOUNTER); lParam the count.
constexpr quintptr RUN_ITEM_COUNT = 0x502;

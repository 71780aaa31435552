// Run states and the messages a run page handles besides the reader's notifications.
#pragma once

#include <QtGlobal>

#include "app/bridge/bridge_messages.h"

// Kept by every run page and mirrored to the reader, whose item loop ends on RUN_STATE_STOP.
constexpr int RUN_STATE_RUN = 0;
constexpr int RUN_STATE_STOP = 1;
constexpr int RUN_STATE_PAUSED = 2;

// Posted by a run page's worker once its walk is over.
constexpr quint32 UM_RUNCOMPLETE = 0x410;

// wParam of UM_RUNCOUNTER.
constexpr quintptr RUN_ITEM_SEEN = 0x420;
constexpr quintptr RUN_ITEM_PROCESSED = 0x421;
constexpr quintptr RUN_ATTACHMENT_SAVED = 0x422;
constexpr quintptr RUN_ITEM_FAILED = 0x427;
constexpr quintptr RUN_ITEM_FILTERED = 0x429;

// The item count the reader announces for a folder path that names no folder.
constexpr qintptr kRunFolderNotFound = -1;

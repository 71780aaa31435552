// The run state that a save or export run is driven by, and the counter codes its worker
// reports. The state is mirrored to Wellhead, whose loops end on RUN_STATE_STOP only.
#pragma once

constexpr int RUN_STATE_RUN = 0;
constexpr int RUN_STATE_STOP = 1;
// A stop or skip confirmation is open: the worker holds before its next step.
constexpr int RUN_STATE_PAUSED = 2;

// Counter codes (wParam of UM_RUNCOUNTER).
constexpr int RUN_ITEM_SEEN = 0x420;
constexpr int RUN_ITEM_PROCESSED = 0x421;
constexpr int RUN_ATTACHMENT_SAVED = 0x422;
constexpr int RUN_ITEM_FAILED = 0x427;
constexpr int RUN_ITEM_FILTERED = 0x429;

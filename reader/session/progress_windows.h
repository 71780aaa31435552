// What the session's routines see of the progress dialogs while one is open: the folder
// dialog's status text and the item dialog's window. Both are called from the worker thread and
// reach the dialog on its own thread.
#pragma once

#include <QString>

namespace reader {

// Wellhead's own window messages.
constexpr int UM_WORKDONE = 0x500;
constexpr int UM_LISTPROGRESS = 0x501;
constexpr int LPN_TOTAL = 0x502;
constexpr int LPN_ROW = 0x503;
constexpr int UM_ENDREADER = 0x806;
// The process Wellhead serves has ended; wParam its id.
constexpr int UM_PEERENDED = 0x807;

class StatusLabel {
 public:
  virtual ~StatusLabel() = default;
  virtual void SetWindowText(const QString& text) = 0;
};

class ItemDialogWindow {
 public:
  virtual ~ItemDialogWindow() = default;
  // UM_LISTPROGRESS with LPN_TOTAL and the count, or with LPN_ROW and the rows listed since the
  // last step; posted, so the listing never waits for the dialog's thread.
  virtual void PostListProgress(int code, int value) = 0;
};

}  // namespace reader

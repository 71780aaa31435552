// What a folder listing hands on while it walks: its rows to Tidemark's bridge and its progress to
// the item dialog. Neither costs the walk a wait per row: rows go several to one RDN_LISTROW, when
// the notification is full or its first row has waited kRowWait; progress is posted, the first
// row's at once and then at most every kProgressInterval. Finish hands on everything that waits.
//
// Used by the thread that walks the folder only.
#pragma once

#include <QByteArray>
#include <chrono>
#include <functional>

#include "platform/win/messages.h"
#include "reader/protocol/reader_protocol.h"
#include "reader/session/progress_windows.h"

namespace reader {

class ListingOutput {
 public:
  using Clock = std::chrono::steady_clock;
  // Sends one RDN_LISTROW payload and returns once the bridge has taken it (or it was dropped).
  using SendRows = std::function<void(const QByteArray& payload)>;

  // As many rows as one copied-data message holds.
  static constexpr int kRowsPerNotification = static_cast<int>(win::kMaxCopyDataSize / sizeof(ST_GW_LIST_ROW));
  static constexpr std::chrono::milliseconds kRowWait{50};
  static constexpr std::chrono::milliseconds kProgressInterval{40};

  // dialog: none when no item dialog is attached. now: the clock, for tests.
  ListingOutput(SendRows send, ItemDialogWindow* dialog, std::function<Clock::time_point()> now = Clock::now);
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;

  // One more row: sent with the rows before it once the notification is full or waited long
  // enough; counted for the dialog's next progress step.
  void AddRow(const ST_GW_LIST_ROW& row);
  // Whatever has waited long enough goes on: the walk's keep-alive, so rows and progress keep
  // moving while one item takes long.
  void HandOnDue();
  // Everything that waits goes on.
  void Finish();

 private:
  void SendWaitingRows();
  void PostRowStep();

  SendRows send_;
  ItemDialogWindow* dialog_;
  std::function<Clock::time_point()> now_;
  QByteArray waitingRows_;
  int waitingCount_ = 0;
  Clock::time_point firstWaitingAt_{};
  int rowsSinceStep_ = 0;
  bool stepPosted_ = false;
  Clock::time_point lastStepAt_{};
};

}  // namespace reader

/*
 * Does the batching the header describes: AddRow appends each row's raw bytes to one waiting
 * buffer and counts the row twice, once toward the next RDN_LISTROW payload and once toward the
 * dialog's next progress step. SendWaitingRows and PostRowStep each reset only their own count and
 * time, and Finish hands on both whatever their age.
 */
#include "reader/session/listing_output.h"

#include <utility>

namespace reader {

ListingOutput::ListingOutput(SendRows send, ItemDialogWindow* dialog, std::function<Clock::time_point()> now)
    : send_(std::move(send)), dialog_(dialog), now_(std::move(now)) {
  // Room for one full notification up front, so appending rows never grows the buffer.
  waitingRows_.reserve(kRowsPerNotification * static_cast<qsizetype>(sizeof(ST_GW_LIST_ROW)));
}

void ListingOutput::AddRow(const ST_GW_LIST_ROW& row) {
  // A batch's wait is timed from its first row, so later rows do not push the send back.
  if (waitingCount_ == 0) firstWaitingAt_ = now_();
  waitingRows_.append(reinterpret_cast<const char*>(&row), sizeof row);
  ++waitingCount_;
  ++rowsSinceStep_;
  if (waitingCount_ == kRowsPerNotification) SendWaitingRows();
  HandOnDue();
}

void ListingOutput::HandOnDue() {
  const Clock::time_point now = now_();
  if (waitingCount_ > 0 && now - firstWaitingAt_ >= kRowWait) SendWaitingRows();
  // The first row shows at once, so a listing never looks stuck at nothing found.
  if (rowsSinceStep_ > 0 && (!stepPosted_ || now - lastStepAt_ >= kProgressInterval)) PostRowStep();
}

void ListingOutput::Finish() {
  if (waitingCount_ > 0) SendWaitingRows();
  if (rowsSinceStep_ > 0) PostRowStep();
}

void ListingOutput::SendWaitingRows() {
  send_(waitingRows_);
  waitingRows_.resize(0);  // keeps its room for the next notification
  waitingCount_ = 0;
}

void ListingOutput::PostRowStep() {
  if (dialog_) dialog_->PostListProgress(LPN_ROW, rowsSinceStep_);
  rowsSinceStep_ = 0;
  stepPosted_ = true;
  lastStepAt_ = now_();
}

}  // namespace reader

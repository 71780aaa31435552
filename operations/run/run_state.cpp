/*
 * State shared by the user-interface thread and a run's worker: the mirrored run-state value, how
 * far the run goes (course), its phase, and flags for the current folder. Every field is guarded
 * by mutex_. Set mirrors the value, stores it and wakes waiters; WaitWhilePaused blocks until the
 * value is no longer paused. A folder goes through OpenFolderRow, BeginFolder and then
 * EndFolderTransfer, and CurrentFolderEnd reads the outcome from the flags. A skip confirmed
 * before the folder's item count is known is held with the state at run, until NoteItemCount or
 * ReleaseHeldSkip turns it into a stop.
 */
#include "operations/run/run_state.h"

#include <algorithm>
#include <utility>

RunState::RunState(std::function<void(int)> mirror) : mirror_(std::move(mirror)) {}

void RunState::Set(int runState) {
  // The mirror runs before the lock is taken, so the callback never runs with mutex_ held.
  if (mirror_) mirror_(runState);
  {
    std::lock_guard lock(mutex_);
    runState_ = runState;
  }
  // Waiters are woken after the lock is released, so each can take it at once.
  changed_.notify_all();
}

int RunState::Get() const {
  std::lock_guard lock(mutex_);
  return runState_;
}

void RunState::WaitWhilePaused() const {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wakeups; the call returns at once when the run is not paused.
  changed_.wait(lock, [this] { return runState_ != RUN_STATE_PAUSED; });
}

void RunState::AskSkip() {
  {
    std::lock_guard lock(mutex_);
    // Cleared so that answering No leaves no early end from an earlier skip.
    folderEndsEarly_ = false;
  }
  Set(RUN_STATE_PAUSED);
}

bool RunState::AnswerSkip(bool yes) {
  if (IsStopping()) return false;
  if (!yes) {
    Set(RUN_STATE_RUN);
    return false;
  }
  bool held = false;
  {
    std::lock_guard lock(mutex_);
    folderEndsEarly_ = true;
    skipCameLate_ = transferEnded_;
    // Three cases. Transfer ended: the skip came late, so the state is stop and the folder ends
    // Completed. Count known: stop at once. Neither: the skip is held and the state goes back to
    // run until the count comes.
    held = skipHeld_ = !countKnown_ && !transferEnded_;
  }
  Set(held ? RUN_STATE_RUN : RUN_STATE_STOP);
  return true;
}

void RunState::NoteItemCount() {
  bool held = false;
  {
    std::lock_guard lock(mutex_);
    countKnown_ = true;
    // exchange reads and clears the hold in one step, so only one of NoteItemCount and
    // ReleaseHeldSkip turns it into a stop.
    held = std::exchange(skipHeld_, false);
  }
  if (held) Set(RUN_STATE_STOP);
}

bool RunState::ReleaseHeldSkip() {
  {
    std::lock_guard lock(mutex_);
    if (!std::exchange(skipHeld_, false)) return false;
  }
  Set(RUN_STATE_STOP);
  return true;
}

void RunState::Advance(Course course) {
  {
    std::lock_guard lock(mutex_);
    // std::max keeps course from moving back to an earlier value of the enum.
    course_ = std::max(course_, course);
    // A stop wins over a skip confirmed before it: the walk ends with this folder.
    folderEndsEarly_ = false;
    skipHeld_ = false;
    // Only a folder whose transfer is running is marked stopped. Between folders, OpenFolderRow
    // marks the next one from course_.
    if (folderRunning_) folderStopped_ = true;
  }
  Set(RUN_STATE_STOP);
}

void RunState::Stop() { Advance(Course::Stopping); }

void RunState::Close() { Advance(Course::Closing); }

void RunState::FailFolder(bool wholeTopLevelItem) {
  {
    std::lock_guard lock(mutex_);
    // wholeTopLevelItem also marks the top-level item failed; EndTopLevelItem reads and clears
    // that mark.
    if (wholeTopLevelItem) topLevelItemFailed_ = true;
    folderFailed_ = true;
    folderEndsEarly_ = true;
    skipHeld_ = false;
  }
  Set(RUN_STATE_STOP);
}

void RunState::NoteFolderFailed() {
  std::lock_guard lock(mutex_);
  folderFailed_ = true;
}

void RunState::FailRun() {
  std::lock_guard lock(mutex_);
  runFailed_ = true;
}

void RunState::LoseReader() {
  std::lock_guard lock(mutex_);
  runFailed_ = true;
  readerLost_ = true;
}

void RunState::Complete() {
  std::lock_guard lock(mutex_);
  phase_ = Phase::Completed;
}

void RunState::BeginWalk() {
  std::lock_guard lock(mutex_);
  phase_ = Phase::Walking;
}

bool RunState::WalkGoesOn() const {
  WaitWhilePaused();
  std::lock_guard lock(mutex_);
  // Once the reader is lost, the walk goes on until a stop or close, whatever the run state, even
  // though runFailed_ is also set.
  if (readerLost_) return course_ == Course::Walking;
  if (runFailed_) return false;
  // A skipped or failed folder leaves the state at stop, yet the walk still goes on because
  // folderEndsEarly_ is set.
  return course_ == Course::Walking && (runState_ == RUN_STATE_RUN || folderEndsEarly_);
}

void RunState::FailTopLevelItem() {
  std::lock_guard lock(mutex_);
  topLevelItemFailed_ = true;
}

void RunState::OpenFolderRow(bool continued) {
  std::lock_guard lock(mutex_);
  folderFailed_ = false;
  // A continued row clears only the failure mark and keeps the transfer flags of the folder it
  // continues.
  if (continued) return;
  folderRunning_ = true;
  folderEndsEarly_ = false;
  transferEnded_ = false;
  skipCameLate_ = false;
  countKnown_ = false;
  skipHeld_ = false;
  // A stop that came while the folder was prepared leaves all of it.
  folderStopped_ = course_ != Course::Walking;
}

bool RunState::BeginFolder() {
  {
    std::lock_guard lock(mutex_);
    folderFailed_ = false;
  }
  Set(RUN_STATE_RUN);
  // A stop confirmed meanwhile must not be undone by the line above.
  if (!IsStopping()) return true;
  // Restores the stop that Set(RUN_STATE_RUN) above overwrote.
  Set(RUN_STATE_STOP);
  return false;
}

void RunState::EndFolderTransfer() {
  std::lock_guard lock(mutex_);
  folderRunning_ = false;
  transferEnded_ = true;
  skipHeld_ = false;
}

bool RunState::EndTopLevelItem() {
  std::lock_guard lock(mutex_);
  // Returns the failure mark and clears it, so each top-level item starts clean.
  return std::exchange(topLevelItemFailed_, false);
}

void RunState::EndWalk() {
  std::lock_guard lock(mutex_);
  phase_ = Phase::WalkOver;
}

RunState::Course RunState::course() const {
  std::lock_guard lock(mutex_);
  return course_;
}

RunState::Phase RunState::phase() const {
  std::lock_guard lock(mutex_);
  return phase_;
}

bool RunState::HasFailed() const {
  std::lock_guard lock(mutex_);
  return runFailed_;
}

bool RunState::HasTopLevelItemFailed() const {
  std::lock_guard lock(mutex_);
  return topLevelItemFailed_;
}

bool RunState::HasLostReader() const {
  std::lock_guard lock(mutex_);
  return readerLost_;
}

RunState::FolderEnd RunState::CurrentFolderEnd() const {
  std::lock_guard lock(mutex_);
  // Precedence: failure wins over stop, and stop over skip. A skip counts only when it came while
  // the transfer still ran.
  if (folderFailed_) return FolderEnd::Failed;
  if (folderStopped_) return FolderEnd::Stopped;
  return folderEndsEarly_ && !skipCameLate_ ? FolderEnd::Skipped : FolderEnd::Completed;
}

// The state of a run, shared by the user-interface thread and the run's worker: the run state
// that the reader mirrors, how the walk goes on, how the current folder ends and where the
// worker is. Every change goes through one of the transitions below, under one lock; the worker
// sleeps while the run is paused and wakes on the change that ends the pause.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "operations/run/run_messages.h"

class RunState {
 public:
  // How the walk goes on; it only ever advances.
  enum class Course {
    Walking,   // folder after folder
    Stopping,  // the user confirmed a stop: the current folder ends, no further one starts
    Closing,   // the page goes away: a stop, and nothing more is shown or handled
  };
  // How the current folder's row ends.
  enum class FolderEnd {
    Completed,
    Skipped,  // a skip came before the folder's transfer returned
    Failed,
    Stopped,  // a stop came before the reader had announced the folder's last item
  };
  enum class Phase {
    Ready,      // the worker has not started
    Walking,    // the worker walks the tree
    WalkOver,   // the worker is ending: the completion is on its way
    Completed,  // the completion was handled
  };

  // mirror tells the reader each run state before it takes effect.
  explicit RunState(std::function<void(int runState)> mirror);

  // --- The run state (RUN_STATE_RUN, _STOP, _PAUSED), mirrored ---
  void Set(int runState);
  int Get() const;
  // Returns once the run state is no longer RUN_STATE_PAUSED; sleeps meanwhile.
  void WaitWhilePaused() const;

  // --- User-interface thread ---
  // The skip question opens: the run pauses.
  void AskSkip();
  // Its answer. True when the folder ends as skipped; nothing changes once a stop came. A skip
  // that comes before the reader told the folder's item count is held back from the reader until
  // it has (or announces an item, or its transfer returns): the look-up goes on to the count, so
  // that the row says how many items the skip left, and an empty folder completes.
  bool AnswerSkip(bool yes);
  // The reader told the current folder's item count, or that it has no such folder: a skip held
  // back reaches it now.
  void NoteItemCount();
  // The reader announced an item while a skip was held back: the skip reaches it now, and the
  // item is left. False when no skip was held back.
  bool ReleaseHeldSkip();
  // A confirmed stop, or the page going away: the current folder ends, the walk with it.
  void Stop();
  void Close();
  // The current folder ends now, failed; with wholeTopLevelItem the rest of the top-level item it
  // is in is not transferred either.
  void FailFolder(bool wholeTopLevelItem);
  // The current folder was not served whole: its row reads failed.
  void NoteFolderFailed();
  // The run could not begin: no folder starts.
  void FailRun();
  // The reader is gone: the run fails, and the walk goes on only to account for the folders it
  // leaves.
  void LoseReader();
  // The completion was handled: the run state goes back to RUN_STATE_RUN.
  void Complete();

  // --- Worker ---
  void BeginWalk();
  // After waiting while paused: whether the walk takes its next step.
  bool WalkGoesOn() const;
  // The top-level item could not be opened: none of its folders is transferred.
  void FailTopLevelItem();
  // A new row for the current folder: it has not failed so far. A folder that goes on in a new row
  // (continued) keeps whether a stop cut it short; a new one runs until its transfer ends, and a
  // skip confirmed from now on, while its row shows it running, skips it.
  void OpenFolderRow(bool continued);
  // Before a folder transfer: the folder runs, the run state is RUN_STATE_RUN (a skip confirmed
  // since the row opened stays held back until the count). False, with the run state left at
  // RUN_STATE_STOP, when a stop came.
  bool BeginFolder();
  // The reader's transfer of the current folder returned: a stop from now on cuts nothing short.
  void EndFolderTransfer();
  // True when the top-level item failed.
  bool EndTopLevelItem();
  void EndWalk();

  // --- Either thread ---
  Course course() const;
  Phase phase() const;
  bool IsStopping() const { return course() != Course::Walking; }
  bool IsClosing() const { return course() == Course::Closing; }
  bool HasFailed() const;
  // The walk left the top-level item it is in: its folders are no longer transferred.
  bool HasTopLevelItemFailed() const;
  bool HasLostReader() const;
  FolderEnd CurrentFolderEnd() const;

 private:
  void Advance(Course course);

  const std::function<void(int)> mirror_;
  mutable std::mutex mutex_;  // guards the members below
  mutable std::condition_variable changed_;
  int runState_ = RUN_STATE_RUN;
  Course course_ = Course::Walking;
  Phase phase_ = Phase::Ready;
  bool runFailed_ = false;
  bool readerLost_ = false;
  // The reader is to end the current folder while the walk goes on (a skip, or a failure).
  bool folderEndsEarly_ = false;
  bool folderFailed_ = false;
  bool topLevelItemFailed_ = false;
  // The current folder's transfer has not returned yet, and a stop came while it had not.
  bool folderRunning_ = false;
  bool folderStopped_ = false;
  // The current folder's transfer returned, and a skip was confirmed only after that: it cut
  // nothing short.
  bool transferEnded_ = false;
  bool skipCameLate_ = false;
  // The reader told the current folder's item count; a skip confirmed before that is held back.
  bool countKnown_ = false;
  bool skipHeld_ = false;
};

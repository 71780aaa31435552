// The run's state without a page: what each sequence of transitions mirrors to the reader, how
// the folder's row ends (a stop or a skip cuts short only a folder whose transfer has not returned) and
// whether the walk goes on (after the reader is lost, only until a stop); and a paused worker
// woken by the answer.
#include <QList>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>

#include "operations/run/run_state.h"

namespace {

using Course = RunState::Course;
using FolderEnd = RunState::FolderEnd;

struct TransitionCase {
  const char* name;
  std::function<void(RunState&)> steps;
  QList<int> mirrored;
  FolderEnd folderEnd;
  bool walkGoesOn;
  bool topLevelItemFailed;
  Course course;
};

// Short names for the values the callback receives, so each expected mirror list reads as a plain
// sequence of run states.
constexpr int kRun = RUN_STATE_RUN;
constexpr int kStop = RUN_STATE_STOP;
constexpr int kPaused = RUN_STATE_PAUSED;

class RunStateTransitions : public ::testing::TestWithParam<TransitionCase> {};

// Each case starts from BeginWalk, runs its steps and then checks all five outcomes. The mirror
// list holds only what the steps caused, because BeginWalk itself mirrors nothing, as the empty
// list of TopLevelItemCouldNotBeOpened shows.
TEST_P(RunStateTransitions, MirrorEndTheFolderAndLeadTheWalkAsTheyShould) {
  const TransitionCase& c = GetParam();
  QList<int> mirrored;
  // The callback appends every mirrored state in order; the list is captured by reference and
  // outlives the state.
  RunState state([&](int runState) { mirrored << runState; });
  state.BeginWalk();
  c.steps(state);
  EXPECT_EQ(mirrored, c.mirrored);
  EXPECT_EQ(state.CurrentFolderEnd(), c.folderEnd);
  EXPECT_EQ(state.WalkGoesOn(), c.walkGoesOn);
  EXPECT_EQ(state.HasTopLevelItemFailed(), c.topLevelItemFailed);
  EXPECT_EQ(state.course(), c.course);
}

// The lambda at the end turns each case's name into its test name, so a failure names the
// sequence.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RunStateTransitions,
    ::testing::Values(
        TransitionCase{"FolderRuns", [](RunState& s) { EXPECT_TRUE(s.BeginFolder()); }, {kRun}, FolderEnd::Completed,
                       true, false, Course::Walking},
        TransitionCase{"SkipConfirmed",
                       [](RunState& s) {
                         // The count is noted before the skip is asked, so the confirmed answer
                         // mirrors Stop at once and the folder ends Skipped while the walk goes
                         // on.
                         s.BeginFolder();
                         s.NoteItemCount();
                         s.AskSkip();
                         EXPECT_TRUE(s.AnswerSkip(true));
                       },
                       {kRun, kPaused, kStop}, FolderEnd::Skipped, true, false, Course::Walking},
        TransitionCase{"SkipConfirmedAfterTheTransferEnded",
                       [](RunState& s) {
                         // The transfer returns before the answer: the answer still mirrors Stop,
                         // but the folder ends Completed because a skip only cuts short a transfer
                         // that has not returned.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.AskSkip();
                         s.EndFolderTransfer();
                         EXPECT_TRUE(s.AnswerSkip(true));
                       },
                       {kRun, kPaused, kStop}, FolderEnd::Completed, true, false, Course::Walking},
        TransitionCase{"SkipInTheLookUpWaitsForTheCount",
                       [](RunState& s) {
                         // Here the skip is confirmed before any count is noted. The answer
                         // mirrors Run and Get reads Run, and the Stop is held until NoteItemCount
                         // mirrors it.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.AskSkip();
                         EXPECT_TRUE(s.AnswerSkip(true));
                         EXPECT_EQ(s.Get(), kRun);
                         s.NoteItemCount();
                       },
                       {kRun, kPaused, kRun, kStop}, FolderEnd::Skipped, true, false, Course::Walking},
        TransitionCase{"SkipHeldReachesTheReaderAtTheFirstItem",
                       [](RunState& s) {
                         // A held skip can be released only once: the first call returns true and
                         // the second false. After the resume only one Stop is mirrored, even
                         // though both the release and the count follow it.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.AskSkip();
                         s.AnswerSkip(true);
                         EXPECT_TRUE(s.ReleaseHeldSkip());
                         EXPECT_FALSE(s.ReleaseHeldSkip());
                         s.NoteItemCount();
                       },
                       {kRun, kPaused, kRun, kStop}, FolderEnd::Skipped, true, false, Course::Walking},
        TransitionCase{"SkipWhileTheRowReadsRunningBeforeItsTransfer",
                       [](RunState& s) {
                         // The first folder runs to its end without a skip, so that NoteItemCount
                         // mirrors nothing. The skip is then asked on a freshly opened row before
                         // its transfer. BeginFolder still returns true, mirroring Run, and the
                         // held Stop arrives with the count.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.NoteItemCount();
                         s.EndFolderTransfer();
                         s.OpenFolderRow(false);
                         s.AskSkip();
                         EXPECT_TRUE(s.AnswerSkip(true));
                         EXPECT_TRUE(s.BeginFolder());
                         s.NoteItemCount();
                       },
                       {kRun, kPaused, kRun, kRun, kStop}, FolderEnd::Skipped, true, false, Course::Walking},
        TransitionCase{"StopWhileASkipIsHeld",
                       [](RunState& s) {
                         // A Stop while a skip is held takes precedence: the folder ends Stopped
                         // and the walk stops. Only one Stop is mirrored across Stop and
                         // NoteItemCount.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.AskSkip();
                         s.AnswerSkip(true);
                         s.Stop();
                         s.NoteItemCount();
                       },
                       {kRun, kPaused, kRun, kStop}, FolderEnd::Stopped, false, false, Course::Stopping},
        TransitionCase{"SkipDeclined",
                       [](RunState& s) {
                         // A declined skip returns false and mirrors Run to resume, and the folder
                         // completes.
                         s.BeginFolder();
                         s.AskSkip();
                         EXPECT_FALSE(s.AnswerSkip(false));
                       },
                       {kRun, kPaused, kRun}, FolderEnd::Completed, true, false, Course::Walking},
        TransitionCase{"StopAfterASkip",
                       [](RunState& s) {
                         // With no row opened, the Stop after a confirmed skip mirrors a second
                         // Stop and leaves the end Completed. The same steps after
                         // OpenFolderRow(false), in StopAfterASkipWhileTheFolderIsTransferred, end
                         // Stopped.
                         s.BeginFolder();
                         s.NoteItemCount();
                         s.AskSkip();
                         s.AnswerSkip(true);
                         s.Stop();
                       },
                       {kRun, kPaused, kStop, kStop}, FolderEnd::Completed, false, false, Course::Stopping},
        TransitionCase{"SkipAnsweredAfterAStop",
                       [](RunState& s) {
                         // After a Stop, a confirming answer returns false and mirrors nothing.
                         s.BeginFolder();
                         s.AskSkip();
                         s.Stop();
                         EXPECT_FALSE(s.AnswerSkip(true));
                       },
                       {kRun, kPaused, kStop}, FolderEnd::Completed, false, false, Course::Stopping},
        TransitionCase{"StopBeforeTheFolderBegins",
                       [](RunState& s) {
                         // BeginFolder after a Stop returns false, yet it mirrors Run and then
                         // Stop, so Get still reads Stop afterwards.
                         s.Stop();
                         EXPECT_FALSE(s.BeginFolder());
                         EXPECT_EQ(s.Get(), kStop);
                       },
                       {kStop, kRun, kStop}, FolderEnd::Completed, false, false, Course::Stopping},
        TransitionCase{"ClosedAfterAStop",
                       [](RunState& s) {
                         // Three calls mirror three Stops. Close sets the course to Closing, and
                         // the later Stop does not set it back to Stopping.
                         s.Stop();
                         s.Close();
                         s.Stop();
                       },
                       {kStop, kStop, kStop}, FolderEnd::Completed, false, false, Course::Closing},
        TransitionCase{"FolderFailed", [](RunState& s) {
                         // FailFolder(false) mirrors Stop and ends the folder Failed, but the walk
                         // goes on to the next folder.
                         s.BeginFolder();
                         s.FailFolder(false);
                       }, {kRun, kStop},
                       FolderEnd::Failed, true, false, Course::Walking},
        TransitionCase{"TopLevelItemFailed", [](RunState& s) {
                         // Passing true also marks the top-level item failed.
                         s.BeginFolder();
                         s.FailFolder(true);
                       }, {kRun, kStop},
                       FolderEnd::Failed, true, true, Course::Walking},
        TransitionCase{"TopLevelItemEndedAfterItFailed",
                       [](RunState& s) {
                         // EndTopLevelItem returns true once for a failed item, then false.
                         // Calling it clears the top-level failure flag, while the folder's end
                         // stays Failed.
                         s.FailFolder(true);
                         EXPECT_TRUE(s.EndTopLevelItem());
                         EXPECT_FALSE(s.EndTopLevelItem());
                       },
                       {kStop}, FolderEnd::Failed, true, false, Course::Walking},
        TransitionCase{"TopLevelItemCouldNotBeOpened", [](RunState& s) { s.FailTopLevelItem(); }, {},
                       FolderEnd::Completed, true, true, Course::Walking},
        TransitionCase{"FailedFolderGoesOnInANewRow",
                       [](RunState& s) {
                         // Reopening after a failed folder with OpenFolderRow(true) leaves the end
                         // reading Skipped.
                         s.FailFolder(false);
                         s.OpenFolderRow(true);
                       },
                       {kStop}, FolderEnd::Skipped, true, false, Course::Walking},
        TransitionCase{"FolderNotServedWhole",
                       [](RunState& s) {
                         // NoteFolderFailed ends the folder Failed without mirroring anything.
                         s.BeginFolder();
                         s.NoteFolderFailed();
                       },
                       {kRun}, FolderEnd::Failed, true, false, Course::Walking},
        TransitionCase{"RunFailed",
                       [](RunState& s) {
                         // FailRun mirrors nothing and stops the walk, yet the course stays
                         // Walking.
                         s.BeginFolder();
                         s.FailRun();
                         EXPECT_TRUE(s.HasFailed());
                       },
                       {kRun}, FolderEnd::Completed, false, false, Course::Walking},
        TransitionCase{"StopWhileTheFolderIsTransferred",
                       [](RunState& s) {
                         // A Stop during an open row's transfer ends the folder Stopped.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.Stop();
                       },
                       {kRun, kStop}, FolderEnd::Stopped, false, false, Course::Stopping},
        TransitionCase{"StopBeforeTheTransferOfTheRowsFolderBegins",
                       [](RunState& s) {
                         // The row is open but its transfer has not begun: BeginFolder refuses,
                         // and the folder still ends Stopped.
                         s.OpenFolderRow(false);
                         s.Stop();
                         EXPECT_FALSE(s.BeginFolder());
                       },
                       {kStop, kRun, kStop}, FolderEnd::Stopped, false, false, Course::Stopping},
        TransitionCase{"StopAfterTheTransferEnded",
                       [](RunState& s) {
                         // Once the transfer has returned, a Stop leaves the folder Completed.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.EndFolderTransfer();
                         s.Stop();
                       },
                       {kRun, kStop}, FolderEnd::Completed, false, false, Course::Stopping},
        TransitionCase{"StopAfterASkipWhileTheFolderIsTransferred",
                       [](RunState& s) {
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.NoteItemCount();
                         s.AskSkip();
                         s.AnswerSkip(true);
                         s.Stop();
                       },
                       {kRun, kPaused, kStop, kStop}, FolderEnd::Stopped, false, false, Course::Stopping},
        TransitionCase{"StoppedFolderGoesOnInANewRow",
                       [](RunState& s) {
                         // A new row after a Stop keeps the end Stopped, whereas after a failure
                         // (FailedFolderGoesOnInANewRow) it becomes Skipped.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.Stop();
                         s.OpenFolderRow(true);
                       },
                       {kRun, kStop}, FolderEnd::Stopped, false, false, Course::Stopping},
        TransitionCase{"ReaderLost",
                       [](RunState& s) {
                         // Losing the reader counts as a failure but mirrors nothing and lets the
                         // walk go on.
                         s.OpenFolderRow(false);
                         s.BeginFolder();
                         s.EndFolderTransfer();
                         s.LoseReader();
                         EXPECT_TRUE(s.HasFailed());
                         EXPECT_TRUE(s.HasLostReader());
                       },
                       {kRun}, FolderEnd::Completed, true, false, Course::Walking},
        TransitionCase{"StopAfterTheReaderWasLost",
                       [](RunState& s) {
                         // Once the reader is lost, a Stop ends the walk.
                         s.LoseReader();
                         s.Stop();
                       },
                       {kStop}, FolderEnd::Completed, false, false, Course::Stopping}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunState, APausedWalkWaitsForTheAnswer) {
  // A null callback is accepted: nothing is mirrored in this test.
  RunState state(nullptr);
  state.BeginWalk();
  // Set(kPaused) pauses directly, as an open confirmation would, so that WalkGoesOn has to wait.
  state.Set(kPaused);
  // WalkGoesOn runs on its own thread, because it blocks while the run is paused.
  std::future<bool> step = std::async(std::launch::async, [&] { return state.WalkGoesOn(); });
  // Whatever the worker reached meanwhile, it does not step on while the run is paused.
  EXPECT_NE(step.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  // The time of the answer lets the failure report say how long the worker kept waiting after it.
  const auto answered = std::chrono::steady_clock::now();
  // Setting Run is the answer that has to wake the waiting worker.
  state.Set(kRun);
  // A generous bound keeps a slow machine from failing the test; only a worker that never wakes
  // trips it.
  ASSERT_EQ(step.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "still waiting " << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - answered).count()
      << " ms after the answer";
  // After resuming from the pause, WalkGoesOn returns true.
  EXPECT_TRUE(step.get());
}

}  // namespace

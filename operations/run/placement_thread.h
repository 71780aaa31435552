// A run page's second thread: it builds the fetched items and places them in the PST file or saves
// them as files, one after the other in the order they were handed over, while the
// user-interface thread goes back to the reader for the next or keeps the window live.
//
// The thread that makes it (the user-interface thread) never blocks on it: where it waits for
// jobs to end it serves its own events meanwhile, woken as each job ends, so that the window,
// Stop and Skip stay alive however long one item takes. Any other thread simply sleeps.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QThread;

class PlacementThread {
 public:
  PlacementThread();
  // End().
  ~PlacementThread();
  PlacementThread(const PlacementThread&) = delete;
  PlacementThread& operator=(const PlacementThread&) = delete;

  // Queues job behind those handed over before; the thread starts on first use.
  void Start(std::function<void()> job);
  // Returns once every job handed over has run.
  void Wait();
  // The thread that made this one: serves its events until done() holds. done() is asked at
  // once and again after each turn of events, and a job's end is such a turn.
  void ServeEventsUntil(const std::function<bool()>& done);
  // Runs what was handed over, then ends the thread; blocks meanwhile, whichever thread calls.
  void End();

 private:
  void Serve();
  bool IsMaker() const;
  bool AllRun();
  void BlockUntilAllRun();

  QThread* const maker_;
  // Lives on the maker's thread: each job's end is posted to it, which wakes that thread.
  QObject jobEnds_;
  std::mutex mutex_;  // guards jobs_, running_ and ending_
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  bool ending_ = false;
  std::thread thread_;
};

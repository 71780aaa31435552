// The export run page's second thread: it builds and places the fetched items, one after the
// other in the order they were handed over, while the user-interface thread goes back to the
// reader for the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PlacementThread {
 public:
  PlacementThread() = default;
  // Runs what was handed over, then ends the thread.
  ~PlacementThread();
  PlacementThread(const PlacementThread&) = delete;
  PlacementThread& operator=(const PlacementThread&) = delete;

  // Queues job behind those handed over before; the thread starts on first use.
  void Start(std::function<void()> job);
  // Returns once at most `left` of the jobs handed over have not run to their end.
  void WaitUntilLeft(std::size_t left);
  void Wait() { WaitUntilLeft(0); }

 private:
  void Serve();

  std::mutex mutex_;  // guards jobs_, running_ and ending_
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  bool ending_ = false;
  std::thread thread_;
};

// The export run page's second thread: it builds and places one item while the user-interface
// thread goes back to the reader for the next. One job at a time; the page waits for each before
// it reads what the job left or starts another.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class PlacementThread {
 public:
  PlacementThread() = default;
  // Waits for the job that runs, then ends the thread.
  ~PlacementThread();
  PlacementThread(const PlacementThread&) = delete;
  PlacementThread& operator=(const PlacementThread&) = delete;

  // Runs job on the thread, started on first use. The job before must have been waited for.
  void Start(std::function<void()> job);
  // Returns once the job started last has run; at once when none was started.
  void Wait();

 private:
  void Serve();

  std::mutex mutex_;  // guards job_, busy_ and ending_
  std::condition_variable changed_;
  std::function<void()> job_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

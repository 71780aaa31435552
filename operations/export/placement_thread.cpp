/*
 * Runs handed-over jobs one at a time, in queue order, on one worker thread. A single mutex and
 * condition variable guard the queue, the running flag and the end request. Waiters count the
 * queued jobs plus the one that is running.
 */
#include "operations/export/placement_thread.h"

#include <utility>

PlacementThread::~PlacementThread() {
  // Waits for every queued job before asking the thread to end.
  Wait();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PlacementThread::Start(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  changed_.notify_all();
}

void PlacementThread::WaitUntilLeft(std::size_t left) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return jobs_.size() + (running_ ? 1 : 0) <= left; });
}

void PlacementThread::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || ending_; });
    // The end request is acted on only once the queue is empty.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.unlock();
    job();
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

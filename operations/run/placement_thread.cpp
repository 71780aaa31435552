/*
 * Runs handed-over jobs one at a time, in order, on one thread made at the first Start; Serve
 * takes each job under the mutex and runs it unlocked. After each job it wakes blocked waiters
 * through the condition variable and posts an empty call to jobEnds_, which wakes the maker's
 * event loop in Wait. End waits for the queue to drain, sets ending_ and joins.
 */
#include "operations/run/placement_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <utility>

PlacementThread::PlacementThread() : maker_(QThread::currentThread()) {}

PlacementThread::~PlacementThread() { End(); }

void PlacementThread::End() {
  BlockUntilAllRun();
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

void PlacementThread::Wait() {
  if (IsMaker())
    ServeEventsUntil([this] { return AllRun(); });
  else
    BlockUntilAllRun();
}

void PlacementThread::ServeEventsUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool PlacementThread::IsMaker() const { return QThread::currentThread() == maker_; }

bool PlacementThread::AllRun() {
  std::lock_guard lock(mutex_);
  return jobs_.empty() && !running_;
}

void PlacementThread::BlockUntilAllRun() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void PlacementThread::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || ending_; });
    // Reached with an empty queue only once ending_ is set, so every queued job runs before the
    // thread returns.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.unlock();
    job();
    lock.lock();
    running_ = false;
    changed_.notify_all();
    QMetaObject::invokeMethod(&jobEnds_, [] {}, Qt::QueuedConnection);
  }
}

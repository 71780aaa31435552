// Pieces that arrive a few at a time on the user-interface thread (list rows, several to a
// notification; folder records, one to each) and go into a view in batches. A tree widget lays
// all its rows out again after each turn of the event loop that changed it; fed a few pieces per
// turn, it would do so that often. A piece waits a short while only, so the view still fills as
// they arrive.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

// How long a piece waits at least: about ten batches a second keep a filling view moving.
constexpr std::chrono::milliseconds kFeedInterval{100};
// A batch waits at least this many times as long as the last one took to go in: a view whose
// every batch costs as much as it is long then spends at most a tenth of the time on them.
constexpr int kFeedTakeShare = 10;

template <typename Piece>
class CBatchedFeed {
 public:
  // Puts the batch into the view, the view's own work on it included.
  using Take = std::function<void(std::vector<Piece>& batch)>;

  explicit CBatchedFeed(Take take) : take_(std::move(take)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kFeedInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Flush(); });
  }
  CBatchedFeed(const CBatchedFeed&) = delete;
  CBatchedFeed& operator=(const CBatchedFeed&) = delete;

  void Add(Piece piece) {
    waiting_.push_back(std::move(piece));
    if (!timer_.isActive()) timer_.start();
  }

  // Hands what waits over now, in arrival order.
  void Flush() {
    timer_.stop();
    if (waiting_.empty()) return;
    std::vector<Piece> batch;
    batch.swap(waiting_);
    QElapsedTimer took;
    took.start();
    take_(batch);
    timer_.setInterval(std::max(kFeedInterval, std::chrono::milliseconds(kFeedTakeShare * took.elapsed())));
  }

  // Drops what waits; the next pieces start a feed of their own.
  void Drop() {
    timer_.stop();
    timer_.setInterval(kFeedInterval);
    waiting_.clear();
  }

 private:
  Take take_;
  std::vector<Piece> waiting_;
  QTimer timer_;
};

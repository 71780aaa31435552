// Makes a file's written data durable on a thread of its own, so that the disk works while
// the writer goes on and a later sync of the writer's own finds little left to wait for. It
// only ever adds durability: whoever needs data on disk still syncs it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/unique_fd.h"

namespace pst::ndb {

class BackgroundFlush {
 public:
  // Works through a descriptor of its own for the file behind fd: a failed flush here is
  // then still reported to the writer's own sync, not used up by this one.
  explicit BackgroundFlush(int fd);
  ~BackgroundFlush();
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // Asks for one more flush of everything written so far; returns at once.
  void Request();

 private:
  void Run();

  common::UniqueFd fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pst::ndb

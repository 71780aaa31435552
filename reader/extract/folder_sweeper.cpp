/*
 * One worker thread removes the folders that SweepEmpty and Discard hand over. Callers append to
 * the lists and bump asked_ under the mutex. The worker takes the lists in a batch, removes
 * folders unlocked, then sets done_ to the request count it served, and Flush waits for that.
 */
#include "reader/extract/folder_sweeper.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace reader {
namespace {

// Empty folders only, deepest first.
void RemoveEmptyFolders(const QString& folder) {
  QStringList folders;
  QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) folders << it.next();
  // Longer paths first, so a/b/c is tried before a/b; rmdir fails on non-empty folders and leaves
  // them.
  std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& path : folders) QDir().rmdir(path);
  QDir().rmdir(folder);
}

}  // namespace

FolderSweeper& FolderSweeper::Shared() {
  static FolderSweeper sweeper;
  return sweeper;
}

FolderSweeper::FolderSweeper() : worker_([this] { Work(); }) {}

FolderSweeper::~FolderSweeper() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void FolderSweeper::Ask(const std::function<void()>& handOver) {
  {
    std::lock_guard lock(mutex_);
    // Runs under the lock so the lists never change while the worker swaps them out.
    handOver();
    ++asked_;
  }
  changed_.notify_all();
}

void FolderSweeper::SweepEmpty(const QStringList& folders) {
  Ask([&] {
    for (const QString& folder : folders)
      if (!folder.isEmpty()) emptyOnes_ << folder;
  });
}

void FolderSweeper::Discard(const QString& folder) {
  if (folder.isEmpty()) return;
  Ask([&] { discarded_ << folder; });
}

void FolderSweeper::Flush() {
  std::unique_lock lock(mutex_);
  // Flush is itself a request, so the worker makes one more pass that retries leftovers even if
  // nothing new came.
  const uint64_t asked = ++asked_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return done_ >= asked; });
}

void FolderSweeper::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return ending_ || done_ < asked_; });
    // Returns only once every request is served, since pending ones keep the wait from ending.
    if (done_ == asked_) return;
    const uint64_t asked = asked_;
    const QStringList discarded = std::exchange(discarded_, {});
    const QStringList empties = std::exchange(emptyOnes_, {});
    lock.unlock();
    for (const QString& folder : discarded) QDir(folder).removeRecursively();
    QStringList left;
    for (const QString& folder : empties) {
      RemoveEmptyFolders(folder);
      if (QFileInfo::exists(folder)) left << folder;
    }
    lock.lock();
    // Leftovers go ahead of folders added meanwhile and are retried on the next pass.
    emptyOnes_ = left + emptyOnes_;
    done_ = asked;
    changed_.notify_all();
  }
}

}  // namespace reader

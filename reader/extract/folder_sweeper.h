// The folders of folder transfers' items, removed on a thread of their own: a removal can wait
// for the disk (freed blocks may be discarded on the spot), and neither Tidemark, waiting on the
// thread that serves it, nor the extraction ahead should wait for that.
#pragma once

#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace reader {

class FolderSweeper {
 public:
  // The program's one sweeper. Its thread lives as long as the program, so that the extraction
  // workers, which come and go with the transfers, keep finding their freed memory.
  static FolderSweeper& Shared();

  FolderSweeper();
  // Ends after the sweeps asked for.
  ~FolderSweeper();
  FolderSweeper(const FolderSweeper&) = delete;
  FolderSweeper& operator=(const FolderSweeper&) = delete;

  // Folders of handed-over items: each goes, with its subfolders, once it is empty, since a
  // file still there is Tidemark's. Every sweep tries again those that earlier sweeps left.
  void SweepEmpty(const QStringList& folders);
  // A folder with everything in it: only this side ever wrote into it.
  void Discard(const QString& folder);
  // Returns once everything handed over before has been tried, and those left tried again.
  void Flush();

 private:
  void Ask(const std::function<void()>& handOver);
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  QStringList emptyOnes_;  // to try, those left by earlier sweeps included
  QStringList discarded_;
  uint64_t asked_ = 0;  // sweeps asked for
  uint64_t done_ = 0;   // of them, those done
  bool ending_ = false;
  std::thread worker_;
};

}  // namespace reader

// The extraction ahead of a folder transfer: a worker thread of its own extracts the queued
// messages one after the other into folders of their own, and the request for an announced
// message takes its item from there. Made for one transfer: it puts itself into the session and
// takes itself out when it goes, dropping every item it did not hand over.
//
// Threads: everything but the reading and extraction of the queued messages and the removal of
// the items' folders (the folder sweeper's) runs on the thread that serves Tidemark. The worker
// works only on the collection object it was handed and its children; one extraction runs at a
// time, the worker's or a request's.
#pragma once

#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "reader/extract/folder_sweeper.h"
#include "reader/session/item_preparation.h"

namespace reader {

class CQvGWSession;

class ItemPreparer : public ItemPreparation {
 public:
  // The transfer files of items prepared and not yet taken: the worker waits beyond this, so a
  // run of large items cannot fill the runtime folder.
  static constexpr qint64 kPreparedBytesLimit = 32 * 1024 * 1024;

  explicit ItemPreparer(CQvGWSession& session, qint64 preparedBytesLimit = kPreparedBytesLimit);
  ~ItemPreparer() override;
  ItemPreparer(const ItemPreparer&) = delete;
  ItemPreparer& operator=(const ItemPreparer&) = delete;

  void ReadFrom(com::DispatchDriver messages) override;
  void Queue(int position) override;
  bool ServeAnnounced(const QString& itemId, CQvGWItem* item, QString& errorText,
                      const std::function<bool()>& extractOnRequest) override;
  bool RunAlone(const std::function<bool()>& work) override;
  void DiscardAll() override;

 private:
  struct Job;
  void Work();
  void Extract(Job& job);
  // The job's message, read from the collection; its item ID, empty when it could not be read,
  // goes into the job for the request to find it by.
  com::DispatchDriver Read(Job& job);
  // The job of that item ID, done, with every job queued before it dropped; none without one.
  std::unique_ptr<Job> TakeJob(const QString& itemId);
  // The transfer files of the jobs done and not taken; the lock held.
  qint64 PreparedBytes() const;
  // The worker waits for the limit, with jobs left to do; the lock held.
  bool HeldByLimit() const;
  // Waits until no job runs; the lock stays held.
  void WaitForWorker(std::unique_lock<std::mutex>& lock);
  // Plays the extraction's keep-alives back; false when a stop came where it looked for one.
  bool PlayBack(const Job& job);
  // The job's folder goes with everything in it, on the sweeper's thread.
  void Drop(std::unique_ptr<Job> job);
  // The folders of items handed over before go on the sweeper's thread once Tidemark has removed
  // their files.
  void SweepHandedFolders();

  CQvGWSession& session_;
  ItemPreparation* const previous_;  // a transfer's, when one is served inside another
  const qint64 preparedBytesLimit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  com::DispatchDriver messages_;  // the worker's while a job runs
  std::deque<std::unique_ptr<Job>> jobs_;  // in queue order: waiting, running or done
  int pauses_ = 0;  // requests running alone, nested ones included
  bool ending_ = false;
  // Folders of items handed over since the last request: Tidemark is still on their files.
  QStringList handedFolders_;  // the serving thread's
  FolderSweeper& sweeper_;
  std::thread worker_;
};

}  // namespace reader

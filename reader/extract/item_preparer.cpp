#include "reader/extract/item_preparer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "model/item/item.h"
#include "platform/com/error_text.h"
#include "platform/members/groupwise.h"
#include "reader/extract/attachment_folder.h"
#include "reader/extract/message_dispatch.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

struct ItemPreparer::Job {
  enum class State { Waiting, Running, Done };
  int position = 0;
  bool read = false;  // the item ID is known
  QString itemId;
  State state = State::Waiting;
  std::unique_ptr<CQvGWItem> item;
  QString errorText;
  bool filled = false;
  // The extraction raised: the request extracts again and meets what it raises itself.
  bool raised = false;
  AheadTrace trace;
  qint64 transferBytes = 0;  // the MIME transfer file's size once done
};

ItemPreparer::ItemPreparer(CQvGWSession& session, qint64 preparedBytesLimit)
    : session_(session),
      previous_(session.itemPreparation()),
      preparedBytesLimit_(preparedBytesLimit),
      sweeper_(FolderSweeper::Shared()) {
  worker_ = std::thread([this] { Work(); });
  session_.setItemPreparation(this);
}

ItemPreparer::~ItemPreparer() {
  session_.setItemPreparation(previous_);
  DiscardAll();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  worker_.join();
  sweeper_.Flush();
}

void ItemPreparer::ReadFrom(com::DispatchDriver messages) {
  com::DispatchDriver previous;
  {
    std::unique_lock lock(mutex_);
    WaitForWorker(lock);
    previous = std::exchange(messages_, std::move(messages));
  }
  com::SafeReleaseDispatch(previous);
}

void ItemPreparer::Queue(int position) {
  auto job = std::make_unique<Job>();
  job->position = position;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void ItemPreparer::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    auto waiting = jobs_.end();
    changed_.wait(lock, [&] {
      waiting = std::find_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->state == Job::State::Waiting; });
      return ending_ || (pauses_ == 0 && waiting != jobs_.end() && PreparedBytes() < preparedBytesLimit_);
    });
    if (ending_) return;
    Job& job = **waiting;
    job.state = Job::State::Running;
    lock.unlock();
    Extract(job);
    const qint64 transferBytes = job.item ? QFileInfo(job.item->mimeFilePath).size() : 0;
    lock.lock();
    job.transferBytes = transferBytes;
    job.state = Job::State::Done;
    changed_.notify_all();
  }
}

qint64 ItemPreparer::PreparedBytes() const {
  qint64 bytes = 0;
  for (const auto& job : jobs_)
    if (job->state == Job::State::Done) bytes += job->transferBytes;
  return bytes;
}

bool ItemPreparer::HeldByLimit() const {
  const bool waiting = std::any_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->state == Job::State::Waiting; });
  const bool running = std::any_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->state == Job::State::Running; });
  return pauses_ == 0 && waiting && !running && PreparedBytes() >= preparedBytesLimit_;
}

com::DispatchDriver ItemPreparer::Read(Job& job) {
  com::DispatchDriver message;
  QString itemId;
  try {
    gw::Guarded([&] {
      message = gw::ItemAt(messages_, job.position);
      itemId = gw::GetText(message, member::message::kItemId);
    });
  } catch (const std::bad_alloc&) {
    // The request meets it again when it reads the message itself.
  }
  {
    std::lock_guard lock(mutex_);
    job.itemId = itemId;
    job.read = true;
  }
  changed_.notify_all();
  if (itemId.isEmpty()) com::SafeReleaseDispatch(message);
  return message;
}

void ItemPreparer::Extract(Job& job) {
  com::DispatchDriver message = Read(job);
  // Unread, the message is extracted on request as one never queued would be.
  if (message.IsEmpty()) return;
  const QString attachmentFolder = GetAttPath(session_);
  if (!attachmentFolder.isEmpty()) {
    job.trace.fileFolder = NewGuidFilePath(attachmentFolder, {});
    QDir().mkdir(job.trace.fileFolder);
  }
  job.item = std::make_unique<CQvGWItem>();
  job.item->ResetContent();
  CQvGWSession::SetThreadAheadTrace(&job.trace);
  try {
    job.filled = FillMessageProperty(session_, message, job.item.get(), job.errorText);
  } catch (...) {
    job.raised = true;
  }
  CQvGWSession::SetThreadAheadTrace(nullptr);
  com::SafeReleaseDispatch(message);
}

void ItemPreparer::WaitForWorker(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] {
    return std::none_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->state == Job::State::Running; });
  });
}

std::unique_ptr<ItemPreparer::Job> ItemPreparer::TakeJob(const QString& itemId) {
  std::vector<std::unique_ptr<Job>> passed;
  std::unique_ptr<Job> taken;
  {
    std::unique_lock lock(mutex_);
    if (itemId.isEmpty()) return nullptr;
    // The worker reads the queued messages in order: the announced one is among those it has
    // read, or it was never queued once all are read. A paused worker reads none.
    auto match = jobs_.end();
    for (;;) {
      bool held = false;
      changed_.wait(lock, [&] {
        match = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j->read && j->itemId == itemId; });
        held = HeldByLimit();
        return match != jobs_.end() || pauses_ > 0 || held ||
               std::all_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->read; });
      });
      if (!held || match != jobs_.end()) break;
      // The worker waits for items to be taken that the transfer passed by (read, and not the
      // announced one): they go, and it reads on.
      while (!jobs_.empty() && jobs_.front()->read && jobs_.front()->state == Job::State::Done) {
        passed.push_back(std::move(jobs_.front()));
        jobs_.pop_front();
      }
      changed_.notify_all();
    }
    if (match == jobs_.end()) {
      lock.unlock();
      for (auto& job : passed) Drop(std::move(job));
      return nullptr;
    }
    // Queued before the announced one but not announced: the transfer passed them by. Only
    // they are waited for; the worker may already be on the message after the announced one.
    const auto count = match - jobs_.begin();
    changed_.wait(lock, [&] {
      return std::none_of(jobs_.begin(), jobs_.begin() + count,
                          [](const auto& j) { return j->state == Job::State::Running; });
    });
    for (qsizetype i = 0; i < count; ++i) {
      passed.push_back(std::move(jobs_.front()));
      jobs_.pop_front();
    }
    // What they held no longer counts against the worker's limit.
    changed_.notify_all();
    changed_.wait(lock, [&] { return jobs_.front()->state == Job::State::Done; });
    taken = std::move(jobs_.front());
    jobs_.pop_front();
  }
  changed_.notify_all();
  for (auto& job : passed) Drop(std::move(job));
  return taken;
}

bool ItemPreparer::PlayBack(const Job& job) {
  for (const AheadTrace::Step step : job.trace.steps) {
    if (step == AheadTrace::Step::Ping)
      session_.PingGui();
    else if (session_.StopRequested())
      return false;
  }
  return true;
}

bool ItemPreparer::ServeAnnounced(const QString& itemId, CQvGWItem* item, QString& errorText,
                                  const std::function<bool()>& extractOnRequest) {
  // Tidemark has removed the files of the items handed over before.
  SweepHandedFolders();
  std::unique_ptr<Job> job = TakeJob(itemId);
  // An extraction that met a stop, or that the request would have stopped, is done again on
  // request, which ends it as a stop always does.
  if (job && !job->raised && !job->trace.stopSeen && PlayBack(*job)) {
    item->TakeContentFrom(*job->item);
    if (!job->errorText.isEmpty()) errorText = job->errorText;
    handedFolders_ << job->trace.fileFolder;
    return job->filled;
  }
  Drop(std::move(job));
  return RunAlone(extractOnRequest);
}

bool ItemPreparer::RunAlone(const std::function<bool()>& work) {
  {
    std::unique_lock lock(mutex_);
    ++pauses_;
    WaitForWorker(lock);
  }
  struct Resume {
    ItemPreparer& preparer;
    ~Resume() {
      {
        std::lock_guard lock(preparer.mutex_);
        --preparer.pauses_;
      }
      preparer.changed_.notify_all();
    }
  } resume{*this};
  return work();
}

void ItemPreparer::DiscardAll() {
  std::deque<std::unique_ptr<Job>> dropped;
  com::DispatchDriver messages;
  {
    std::unique_lock lock(mutex_);
    WaitForWorker(lock);
    dropped.swap(jobs_);
    messages = std::move(messages_);
  }
  com::SafeReleaseDispatch(messages);
  for (auto& job : dropped) Drop(std::move(job));
  SweepHandedFolders();
}

void ItemPreparer::Drop(std::unique_ptr<Job> job) {
  if (!job) return;
  job->item.reset();
  sweeper_.Discard(job->trace.fileFolder);
}

void ItemPreparer::SweepHandedFolders() { sweeper_.SweepEmpty(std::exchange(handedFolders_, {})); }

}  // namespace reader

#include "reader/extract/item_preparer.h"

#include <QDir>
#include <algorithm>
#include <utility>
#include <vector>

#include "model/item/item.h"
#include "platform/com/error_text.h"
#include "reader/extract/attachment_folder.h"
#include "reader/extract/message_dispatch.h"
#include "reader/session/gw_session.h"

namespace reader {

struct ItemPreparer::Job {
  enum class State { Waiting, Running, Done };
  QString itemId;
  com::DispatchDriver message;
  State state = State::Waiting;
  std::unique_ptr<CQvGWItem> item;
  QString errorText;
  bool filled = false;
  // The extraction raised: the request extracts again and meets what it raises itself.
  bool raised = false;
  AheadTrace trace;
};

ItemPreparer::ItemPreparer(CQvGWSession& session)
    : session_(session), previous_(session.itemPreparation()), sweeper_(FolderSweeper::Shared()) {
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

void ItemPreparer::Queue(com::DispatchDriver message, const QString& itemId) {
  auto job = std::make_unique<Job>();
  job->itemId = itemId;
  job->message = std::move(message);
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
      return ending_ || (pauses_ == 0 && waiting != jobs_.end());
    });
    if (ending_) return;
    Job& job = **waiting;
    job.state = Job::State::Running;
    lock.unlock();
    Extract(job);
    lock.lock();
    job.state = Job::State::Done;
    changed_.notify_all();
  }
}

void ItemPreparer::Extract(Job& job) {
  const QString attachmentFolder = GetAttPath(session_);
  if (!attachmentFolder.isEmpty()) {
    job.trace.fileFolder = NewGuidFilePath(attachmentFolder, {});
    QDir().mkdir(job.trace.fileFolder);
  }
  job.item = std::make_unique<CQvGWItem>();
  job.item->ResetContent();
  CQvGWSession::SetThreadAheadTrace(&job.trace);
  try {
    job.filled = FillMessageProperty(session_, job.message, job.item.get(), job.errorText);
  } catch (...) {
    job.raised = true;
  }
  CQvGWSession::SetThreadAheadTrace(nullptr);
  com::SafeReleaseDispatch(job.message);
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
    const auto match = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j->itemId == itemId; });
    if (itemId.isEmpty() || match == jobs_.end()) return nullptr;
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
  {
    std::unique_lock lock(mutex_);
    WaitForWorker(lock);
    dropped.swap(jobs_);
  }
  for (auto& job : dropped) Drop(std::move(job));
  SweepHandedFolders();
}

void ItemPreparer::Drop(std::unique_ptr<Job> job) {
  if (!job) return;
  com::SafeReleaseDispatch(job->message);
  job->item.reset();
  sweeper_.Discard(job->trace.fileFolder);
}

void ItemPreparer::SweepHandedFolders() { sweeper_.SweepEmpty(std::exchange(handedFolders_, {})); }

}  // namespace reader

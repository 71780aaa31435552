#include "app/bridge/reader_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <map>
#include <mutex>

#include "platform/ui/dialog_service.h"
#include "platform/win/window_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPaintInterval{50};
// How long Wellhead's window has to answer the probe that tells a busy Wellhead from a hung one.
constexpr milliseconds kProbeLimit{1000};

// Only what repaints the windows: input and posted work wait until the send is over, as they
// would on a thread blocked in a send.
void ServePaints() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

std::function<void(bool)>& AnswerListener() {
  static std::function<void(bool)> listener;
  return listener;
}

bool OnUserInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

// What the watches of every thread share: one question at a time, one answer for every wait.
struct ReaderWait::Shared {
  enum class Question { None, Queued, Open };
  enum class Step { WaitOn, Probe, GivenUp };

  std::mutex mutex;  // guards everything below
  std::function<QWidget*()> owner;  // empty once the wait has gone
  milliseconds questionAfter = kDefaultQuestionAfter;
  Question question = Question::None;
  Clock::time_point lastWaitOn{};  // the last "wait on" answer
  qint64 aliveReader = 0;          // the Wellhead that answered the last probe, and when
  Clock::time_point aliveAt{};
  qint64 givenUpReader = 0;
  // The silence of every wait now under way, by watch, with its Wellhead.
  std::map<quint64, std::pair<qint64, milliseconds>> waits;
  quint64 nextWait = 1;

  Step NextStep(quint64 wait, qint64 reader, milliseconds silent, bool onUiThread) {
    std::lock_guard lock(mutex);
    if (reader == givenUpReader) return Step::GivenUp;
    waits[wait] = {reader, silent};
    const Clock::time_point now = Clock::now();
    if (silent < questionAfter || now - lastWaitOn < questionAfter) return Step::WaitOn;
    if (reader == aliveReader && now - aliveAt < questionAfter) return Step::WaitOn;
    // A question on its way to a user-interface thread that waits here itself is asked here.
    if (question == Question::Open || (question == Question::Queued && !onUiThread)) return Step::WaitOn;
    return Step::Probe;
  }

  void NoteAlive(qint64 reader) {
    std::lock_guard lock(mutex);
    aliveReader = reader;
    aliveAt = Clock::now();
  }

  // After a failed probe: true when this wait is the one to put the question.
  bool TakeQuestion(bool onUiThread) {
    std::lock_guard lock(mutex);
    if (question == Question::Open || (question == Question::Queued && !onUiThread)) return false;
    question = onUiThread ? Question::Open : Question::Queued;
    return true;
  }

  // A queued question is still asked when it is still its turn and a wait for that Wellhead is
  // still silent.
  bool OpenQueuedQuestion(qint64 reader) {
    std::lock_guard lock(mutex);
    if (question != Question::Queued) return false;
    bool silent = false;
    for (const auto& [id, wait] : waits) silent = silent || (wait.first == reader && wait.second >= questionAfter);
    question = silent && owner ? Question::Open : Question::None;
    return question == Question::Open;
  }

  // User-interface thread; true: wait on.
  bool Ask(qint64 reader) {
    QWidget* questionOwner = nullptr;
    {
      std::lock_guard lock(mutex);
      if (owner) questionOwner = owner();
    }
    const int answer = ui::Dialogs().MessageBox(
        {questionOwner, QuestionText(), QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
    if (AnswerListener()) AnswerListener()(answer == ui::IDYES);
    std::lock_guard lock(mutex);
    question = Question::None;
    if (answer == ui::IDYES) {
      lastWaitOn = Clock::now();
      return true;
    }
    givenUpReader = reader;
    return false;
  }

  void EndWait(quint64 wait) {
    std::lock_guard lock(mutex);
    waits.erase(wait);
  }
};

ReaderWait::ReaderWait(std::function<QWidget*()> owner) : shared_(std::make_shared<Shared>()) {
  shared_->owner = std::move(owner);
}

ReaderWait::~ReaderWait() {
  std::lock_guard lock(shared_->mutex);
  shared_->owner = nullptr;
}

void ReaderWait::SetQuestionAfter(milliseconds silence) {
  std::lock_guard lock(shared_->mutex);
  shared_->questionAfter = silence;
}

QString ReaderWait::QuestionText() {
  return QStringLiteral("\"Wellhead.exe\" is not responding. Do you want to wait for it?");
}

void ReaderWait::SetAnswerListener(std::function<void(bool)> listener) { AnswerListener() = std::move(listener); }

win::SendWaitWatch ReaderWait::Watch(const win::WindowHandle& reader, bool* givenUp) {
  *givenUp = false;
  const qint64 readerProcess = win::WindowProcessId(reader);
  const bool onUiThread = OnUserInterfaceThread();
  std::shared_ptr<Shared> shared = shared_;
  quint64 wait;
  {
    std::lock_guard lock(shared->mutex);
    wait = shared->nextWait++;
  }
  // The wait is forgotten when the send drops its watch.
  std::shared_ptr<void> registration(nullptr, [shared, wait](void*) { shared->EndWait(wait); });
  return {kPaintInterval, [=](milliseconds silent) {
            (void)registration;
            if (onUiThread) ServePaints();
            switch (shared->NextStep(wait, readerProcess, silent, onUiThread)) {
              case Shared::Step::WaitOn: return true;
              case Shared::Step::GivenUp: *givenUp = true; return false;
              case Shared::Step::Probe: break;
            }
            // Silent, but perhaps only busy: a Wellhead whose window still answers is waited for.
            if (win::WindowResponds(reader, kProbeLimit)) {
              shared->NoteAlive(readerProcess);
              return true;
            }
            if (!shared->TakeQuestion(onUiThread)) return true;
            if (onUiThread) {
              if (shared->Ask(readerProcess)) return true;
              *givenUp = true;
              return false;
            }
            // A worker cannot ask: the user-interface thread does, and this wait learns the answer
            // at its next look.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [shared, readerProcess] {
                  if (shared->OpenQueuedQuestion(readerProcess)) shared->Ask(readerProcess);
                },
                Qt::QueuedConnection);
            return true;
          }};
}

#include "app/bridge/reader_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/dialog_service.h"

namespace {

constexpr std::chrono::milliseconds kPaintInterval{50};

// Only what repaints the windows: input and posted work wait until the send is over, as they
// would on a thread blocked in a send.
void ServePaints() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

}  // namespace

QString ReaderWait::QuestionText() {
  return QStringLiteral("\"Wellhead.exe\" is not responding. Do you want to wait for it?");
}

win::SendWaitWatch ReaderWait::Watch(QWidget* owner, bool* givenUp) const {
  *givenUp = false;
  const std::chrono::milliseconds questionAfter = questionAfter_;
  QPointer<QWidget> questionOwner(owner);
  std::chrono::milliseconds nextQuestion = questionAfter;
  std::chrono::milliseconds lastSilence{0};
  return {kPaintInterval, [=](std::chrono::milliseconds silent) mutable {
            ServePaints();
            // Wellhead showed life since the last question: the full silence is waited for again.
            if (silent < lastSilence) nextQuestion = questionAfter;
            lastSilence = silent;
            if (silent < nextQuestion) return true;
            const auto asked = std::chrono::steady_clock::now();
            const int answer = ui::Dialogs().MessageBox(
                {questionOwner, QuestionText(), QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
            if (answer == ui::IDYES) {
              // The next question comes a full silence after this answer.
              nextQuestion = silent + questionAfter +
                             std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
              return true;
            }
            *givenUp = true;
            return false;
          }};
}

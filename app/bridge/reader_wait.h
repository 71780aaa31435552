// How every wait for Wellhead goes, on whatever thread it waits: the user-interface thread keeps
// its windows painting, and once Wellhead has been silent for the question time and does not
// even answer a probe, the user is asked, once for all the waits, whether to wait on. "No" gives
// that Wellhead up, and every wait for it ends.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/win/messages.h"

class QWidget;

class ReaderWait {
 public:
  static constexpr std::chrono::milliseconds kDefaultQuestionAfter{30000};

  // owner: the window the question belongs to, asked on the user-interface thread when the
  // question comes; the wait must be made on that thread.
  explicit ReaderWait(std::function<QWidget*()> owner);
  ~ReaderWait();
  ReaderWait(const ReaderWait&) = delete;
  ReaderWait& operator=(const ReaderWait&) = delete;

  // The silence after which the user is asked, and asked again after each "wait on".
  void SetQuestionAfter(std::chrono::milliseconds silence);

  // The watch of one send to Wellhead's window, on the calling thread; *givenUp is set when the
  // wait ended because the user gave that Wellhead up (now or during an earlier wait).
  win::SendWaitWatch Watch(const win::WindowHandle& reader, bool* givenUp);

  static QString QuestionText();
  // Told on the user-interface thread after each answer to the question, whether the user waits
  // on; one for the process, empty for none.
  static void SetAnswerListener(std::function<void(bool waitOn)> listener);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

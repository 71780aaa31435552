// How the user-interface thread waits for Wellhead: its windows keep painting, and once Wellhead
// has been silent for a while the user is asked whether to wait on or to give it up.
#pragma once

#include <QString>
#include <chrono>

#include "platform/win/messages.h"

class QWidget;

class ReaderWait {
 public:
  static constexpr std::chrono::milliseconds kDefaultQuestionAfter{30000};

  // The silence after which the user is asked, and asked again after each "wait on".
  void SetQuestionAfter(std::chrono::milliseconds silence) { questionAfter_ = silence; }

  // The watch of one send from the user-interface thread; *givenUp is set when the user ended
  // the wait. owner: the window the question belongs to.
  win::SendWaitWatch Watch(QWidget* owner, bool* givenUp) const;

  static QString QuestionText();

 private:
  std::chrono::milliseconds questionAfter_ = kDefaultQuestionAfter;
};

// How the tests that start Tidemark with a Wellhead wait for what the start leads to (the login's
// tree, say). The bridge gives Wellhead the tests' start bound to show its window; when Wellhead
// misses it, the bridge says "Can not find", and the wait fails at once with the time it took.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>

#include "platform/ui/scripted_dialog_service.h"
#include "reader/testing/wellhead_start.h"

// What follows Wellhead's window (its login, the folder records) gets this long on top.
inline constexpr std::chrono::milliseconds kAfterWellheadWindow{60000};

template <typename Predicate>
::testing::AssertionResult WaitAfterWellheadStart(Predicate done, const ui::ScriptedDialogService& dialogs) {
  auto missed = [&dialogs] {
    for (const ui::MessageRequest& message : dialogs.messages())
      if (message.text.startsWith(QLatin1String("Can not find"))) return true;
    return false;
  };
  const qint64 bound = (reader::testing::kWellheadStartBound + kAfterWellheadWindow).count();
  QElapsedTimer clock;
  clock.start();
  while (!done() && !missed() && clock.elapsed() < bound) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  if (done()) return ::testing::AssertionSuccess();
  const std::string shown = dialogs.messageTexts().join(QLatin1String(" / ")).toStdString();
  if (missed())
    return ::testing::AssertionFailure() << "Wellhead did not show its window within "
                                         << reader::testing::kWellheadStartBound.count() << " ms; gave up after "
                                         << clock.elapsed() << " ms (shown: " << shown << ")";
  return ::testing::AssertionFailure() << "not there " << clock.elapsed() << " ms after the start (shown: " << shown
                                       << ")";
}

/*
 * Tests PumpMessages in a QCoreApplication made once for the suite. Two queued calls both run in a
 * single pump, while a 60-second timer does not fire, so only events already waiting are handled
 * and the call does not wait.
 */
#include "model/helpers/message_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace {

class PumpMessagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Made only when none exists, since Qt allows one application object; argc and argv are static
    // because it must outlive them.
    if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc_, argv_);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "model_tests";
  static inline char* argv_[] = {name_, nullptr};
  static inline QCoreApplication* app_ = nullptr;
};

TEST_F(PumpMessagesTest, DispatchesWhatWaitsAndReturnsWithoutWaiting) {
  QObject receiver;
  int ran = 0;
  bool later = false;
  QMetaObject::invokeMethod(&receiver, [&] { ++ran; }, Qt::QueuedConnection);
  QMetaObject::invokeMethod(&receiver, [&] { ++ran; }, Qt::QueuedConnection);
  QTimer::singleShot(60000, &receiver, [&] { later = true; });
  PumpMessages();
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(later);
  PumpMessages();  // an empty queue: returns at once
  EXPECT_EQ(ran, 2);
}

}  // namespace

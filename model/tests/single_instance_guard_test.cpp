/*
 * Tests CSingleInstanceGuard across processes with the probe at GUARD_PROBE_PATH. The probe takes
 * the given name, prints its creation code on a line and keeps running until its input closes. A
 * newcomer sees 183 while the name is held and 0 once the holder has ended, even after a kill
 * without clean-up.
 */
#include "model/helpers/single_instance_guard.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "model/helpers/guid_text.h"

namespace {

class SingleInstanceGuardTest : public ::testing::Test {
 protected:
  // A name of its own, so parallel runs never meet.
  QString name_ = u"TIDEMARK-TEST-"_qs + NewGuidString().mid(1, 36);

  // The input stays open, so this probe keeps holding the name after printing 0.
  void StartHolder(QProcess& holder) {
    holder.start(QStringLiteral(GUARD_PROBE_PATH), {name_});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "0");
  }

  // Closing input at once lets the probe print its code and exit.
  QByteArray CodeOfANewInstance() {
    QProcess probe;
    probe.start(QStringLiteral(GUARD_PROBE_PATH), {name_});
    probe.closeWriteChannel();
    EXPECT_TRUE(probe.waitForFinished(10000));
    return probe.readAllStandardOutput().trimmed();
  }
};

TEST_F(SingleInstanceGuardTest, SecondInstanceSees183UntilTheFirstHasEnded) {
  QProcess holder;
  StartHolder(holder);
  EXPECT_EQ(CodeOfANewInstance(), "183");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_EQ(CodeOfANewInstance(), "0");
}

TEST_F(SingleInstanceGuardTest, NameIsFreeAgainAfterTheHolderIsKilled) {
  QProcess holder;
  StartHolder(holder);
  holder.kill();  // SIGKILL: no clean-up runs
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_EQ(CodeOfANewInstance(), "0");
}

TEST_F(SingleInstanceGuardTest, GuardInThisProcessHoldsTheName) {
  {
    CSingleInstanceGuard guard(name_);
    EXPECT_EQ(guard.GetCreationError(), 0u);
    EXPECT_EQ(CodeOfANewInstance(), "183");
  }
  EXPECT_EQ(CodeOfANewInstance(), "0");
}

}  // namespace

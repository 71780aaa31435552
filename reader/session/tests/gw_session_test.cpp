/*
 * Tests CQvGWSession: its starting state, ReleaseAllPointers, the error text for a failed
 * GroupWise creation, and the GroupWise lock. Recorded objects append their name to a shared list
 * when released, which makes the release order visible. The fixture creates both log markers
 * before any session is built, so sessions made in dir write a log that LogContents reads back.
 */
#include "reader/session/gw_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace reader {
namespace {

// An object that remembers the order in which holders gave it up.
class Recorded : public com::DispatchObject {
 public:
  // With raises set, OnRelease throws after recording the name, which shows that release goes on
  // past a failing object.
  Recorded(QStringList& order, QString name, bool raises = false)
      : order_(order), name_(std::move(name)), raises_(raises) {}
  com::Variant Invoke(com::DispId, com::CallKind, const std::vector<com::Variant>&) override { return {}; }
  void OnRelease() override {
    order_.append(name_);
    if (raises_) throw com::DispatchException("release failed");
  }

 private:
  QStringList& order_;
  QString name_;
  bool raises_;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The markers must exist before the session is constructed, since whether the log is kept is
    // decided at start-up.
    for (const char* marker : {CQvLogFile::kLogMarker, CQvLogFile::kStartMarker}) {
      QFile file(dir.path() + '/' + marker);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  QByteArray LogContents() const {
    // Reads the first file matching "*_*.txt", or returns nothing if there is none.
    QStringList logs = QDir(dir.path()).entryList({"*_*.txt"}, QDir::Files);
    if (logs.isEmpty()) return {};
    QFile file(dir.path() + '/' + logs.first());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir dir;
};

TEST_F(SessionTest, ANewSessionStartsAsTheLoginsExpect) {
  CQvGWSession session(dir.path());
  EXPECT_TRUE(session.logOn());
  EXPECT_EQ(session.loginMode, 1);
  EXPECT_TRUE(session.saveAllAttachments);
  EXPECT_EQ(session.stopFlag(), kRunStateRun);
  EXPECT_EQ(session.accountId, 0);
  EXPECT_EQ(session.folderIdCounter, 0);
  EXPECT_TRUE(session.groupWiseSession.IsEmpty());

  QTemporaryDir unmarked;
  // In a folder without markers logOn is false, and a release writes no file at all.
  CQvGWSession quiet(unmarked.path());
  EXPECT_FALSE(quiet.logOn());
  quiet.ReleaseAllPointers();
  EXPECT_EQ(QDir(unmarked.path()).entryList(QDir::Files), QStringList());
}

TEST_F(SessionTest, ReleaseAllPointersReleasesEveryObjectInOrderAndKeepsTheRest) {
  QStringList order;
  {
    CQvGWSession session(dir.path());
    session.ReleaseAllPointers();
    // Even with nothing held, the release writes its start and end lines.
    EXPECT_EQ(LogContents(), QByteArray("\r\n\rStart Relse All Pointer\r\n\rEnd Relse All Pointer"));

    struct {
      com::DispatchDriver* driver;
      const char* name;
    } held[] = {{&session.groupWiseSession, "session"}, {&session.account, "account"},
                {&session.rootFolder, "root"},          {&session.currentFolder, "folder"},
                {&session.proxyAccount, "proxy"},       {&session.currentMessage, "message"},
                {&session.currentAddressBookEntry, "entry"}};
    for (auto& h : held)
      h.driver->AttachDispatch(std::make_shared<Recorded>(order, h.name, QString(h.name) == "root"));
    session.proxyAccountName = "SMITH";
    session.accountId = 1796;
    session.folderIdCounter = 40;
    session.loginMode = 5;
    session.setStopFlag(kRunStateStop);

    session.ReleaseAllPointers();
    // The order is message, folder, root, entry, proxy, account, session, and the root's failure
    // does not stop the rest.
    EXPECT_EQ(order, QStringList({"message", "folder", "root", "entry", "proxy", "account", "session"}));
    for (auto& h : held) EXPECT_TRUE(h.driver->IsEmpty()) << h.name;
    EXPECT_TRUE(session.proxyAccountName.isEmpty());
    // Ids, the counter, the login mode and the stop flag survive the release; only the proxy
    // account name is cleared.
    EXPECT_EQ(session.accountId, 1796);
    EXPECT_EQ(session.folderIdCounter, 40);
    EXPECT_EQ(session.loginMode, 5);
    EXPECT_EQ(session.stopFlag(), kRunStateStop);

    session.currentMessage.AttachDispatch(std::make_shared<Recorded>(order, "late"));
  }
  // The destructor releases what is left, once.
  EXPECT_EQ(order.last(), "late");
  EXPECT_EQ(order.count("late"), 1);
  // No dispatch object made in this test outlives it.
  EXPECT_EQ(com::DispatchObject::LiveCount(), 0);
}

// Line breaks are removed and trailing stops dropped before the fixed suffix is added, so
// "Invalid\r\n class string.\r\n" becomes "Invalid class string". An empty message leaves only ".
// Please Verify Groupwise installed or not".
TEST(GroupWiseCreateErrorText, LineBreaksAndTrailingStopsGo) {
  struct Case {
    QString message;
    QString expected;
  } cases[] = {
      {"Class not registered...\r\n", "Class not registered. Please Verify Groupwise installed or not"},
      {"Invalid\r\n class string.\r\n", "Invalid class string. Please Verify Groupwise installed or not"},
      {"", ". Please Verify Groupwise installed or not"},
      {"No stop", "No stop. Please Verify Groupwise installed or not"},
  };
  for (const auto& c : cases) {
    com::OleException reason(com::status::kClassNotRegistered, c.message);
    EXPECT_EQ(GetGroupWiseCreateErrorText(reason), c.expected);
  }
}

// The lock nests on its owner thread and refuses any other thread until the outer holder unlocks.
TEST_F(SessionTest, OneThreadAtATimeHoldsTheGroupWiseObjectsAndItsOwnRequestsNest) {
  CQvGWSession session(dir.path());
  auto outer = session.TryLockGroupWise();
  ASSERT_TRUE(outer.owns_lock());
  // An item request served inside a folder transfer, on the same thread.
  EXPECT_TRUE(session.TryLockGroupWise().owns_lock());
  bool otherGotIt = true;
  // The thread is joined before otherGotIt is read.
  std::thread([&] { otherGotIt = session.TryLockGroupWise().owns_lock(); }).join();
  EXPECT_FALSE(otherGotIt);
  outer.unlock();
  std::thread([&] { otherGotIt = session.TryLockGroupWise().owns_lock(); }).join();
  EXPECT_TRUE(otherGotIt);
}

}  // namespace
}  // namespace reader

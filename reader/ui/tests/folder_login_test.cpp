// The folder login without its dialog: which routine it runs, what it reports, the port text.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

#include "platform/members/groupwise.h"
#include "reader/ui/folder_login.h"
#include "reader/ui/tests/fake_session.h"

namespace reader {
namespace {

class RecordingObserver : public FolderLoginObserver {
 public:
  void SetWindowText(const QString&) override {}
  void Report(const QString& text) override { reports.append(text); }
  QStringList reports;
};

class FolderLoginTest : public ::testing::Test {
 protected:
  static LoginRequest Online(const QString& port) {
    LoginRequest request;
    request.mode = kModeOnline;
    request.sendTree = 10;
    request.userId = "jsmith";
    request.password = "pw";
    request.serverAddress = "gw.example";
    request.port = port;
    return request;
  }

  QTemporaryDir logFolder_;
  testing::FakeSession session_{logFolder_.path()};
  RecordingObserver observer_;
};

TEST_F(FolderLoginTest, AGoodLoginReportsNothingAndLeavesNoStatusLabel) {
  FolderLogin login(Online("1677"));
  EXPECT_TRUE(login.Run(session_, observer_));
  EXPECT_EQ(session_.calls, (QStringList{"MainLogin jsmith gw.example 1677", "DefaultLogin 10"}));
  EXPECT_TRUE(observer_.reports.isEmpty());
  EXPECT_EQ(session_.statusLabel(), nullptr);
}

// An account whose post office GroupWise found damaged: the login reports the notes once each,
// after a heading.
TEST_F(FolderLoginTest, DamageInThePostOfficeIsReportedAfterTheLogin) {
  class DamagedAccount : public com::DispatchObject {
   public:
    com::Variant Invoke(com::DispId id, com::CallKind, const std::vector<com::Variant>&) override {
      if (id != groupwise::member::account::kDamageNotes) throw com::OleException(com::status::kMemberNotFound);
      return com::Variant::BStr("The folder \"Lost\" had no place.\nThe file is damaged.\nThe folder \"Lost\" had no place.");
    }
  };
  session_.damagedAccount = std::make_shared<DamagedAccount>();
  FolderLogin login(Online("1677"));
  EXPECT_TRUE(login.Run(session_, observer_));
  EXPECT_EQ(observer_.reports, QStringList{"The GroupWise post office is damaged. What could be read of it is in the "
                                           "folder list:\nThe folder \"Lost\" had no place.\nThe file is damaged."});
  EXPECT_TRUE(session_.TakePostOfficeDamage().isEmpty()) << "the login took them";
}

TEST_F(FolderLoginTest, ARefusedLoginReportsItsText) {
  session_.loginError = "GroupWise account is already logged in into your system somewhere else. Please close that first.";
  FolderLogin login(LoginRequest{});
  EXPECT_FALSE(login.Run(session_, observer_));
  EXPECT_EQ(session_.calls, QStringList{"DefaultLogin 0"});
  EXPECT_EQ(observer_.reports, QStringList{session_.loginError});
}

TEST_F(FolderLoginTest, ASessionBusyOnAnotherThreadIsNotLoggedIntoAndTheEmptyTextIsReported) {
  auto busy = session_.TryLockGroupWise();
  ASSERT_TRUE(busy.owns_lock());
  FolderLogin login(Online("1677"));
  bool loggedIn = true;
  std::thread([&] { loggedIn = login.Run(session_, observer_); }).join();
  EXPECT_FALSE(loggedIn);
  EXPECT_TRUE(session_.calls.isEmpty());
  EXPECT_EQ(observer_.reports, QStringList{QString()});
}

TEST_F(FolderLoginTest, ThePortIsReadFromTheTextAsTheLoginTakesIt) {
  struct Case {
    QString text;
    int port;
  } cases[] = {
      {"1677", 1677},          {" +1677abc", 1677}, {"\t-12", -12}, {"abc", 0}, {"", 0}, {"+", 0},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"16 77", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    session_.calls.clear();
    FolderLogin login(Online(c.text));
    login.Run(session_, observer_);
    ASSERT_FALSE(session_.calls.isEmpty());
    EXPECT_EQ(session_.calls.first(), QStringLiteral("MainLogin jsmith gw.example %1").arg(c.port));
  }
}

}  // namespace
}  // namespace reader

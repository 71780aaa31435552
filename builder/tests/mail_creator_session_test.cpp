/*
 * Tests how CPstMailCreator opens and closes its session, using a fake registered under the
 * session ProgID. The factory reads version and logonFails each time it runs and records every
 * session it makes in sessions, so a test can change them between opens and then inspect the
 * latest session's calls. LogonFormat reads the second argument of the first logon call. A last
 * test gives the creator an item whose SaveAs writes a small message and checks the files
 * SaveMailAsMHT leaves and how it fails.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "builder/pst_mail_creator.h"
#include "builder/tests/fake_redemption.h"
#include "platform/com/prog_id_registry.h"
#include "platform/members/outlook.h"

using com::Variant;

namespace {

namespace member = outlook::member;

const QString kProgId = QStringLiteral("Redemption.RDOSession");

// A session whose logon gives a store with an Inbox, created fresh for every creation.
struct SessionFixture : ::testing::Test {
  QString version = QStringLiteral("16.0.1");
  bool logonFails = false;
  std::vector<std::shared_ptr<fake::RedemptionObject>> sessions;
  // One items collection shared by every session's folder.
  std::shared_ptr<fake::RedemptionObject> items = std::make_shared<fake::RedemptionObject>();
  QTemporaryDir dir;
  // dir is declared before this member, so the directory exists when the path is built from it.
  QString pstPath = dir.filePath(QStringLiteral("GroupWise.Pst"));

  void SetUp() override {
    com::RegisterProgId(kProgId, [this] {
      auto session = std::make_shared<fake::RedemptionObject>();
      session->Answer(member::session::kVersion, Variant::BStr(version));
      session->Answer(member::session::kLoggedOn, Variant::Bool(true));
      session->Answer(member::session::kLogoff, Variant());
      if (logonFails) {
        session->Fail(member::session::kLogonPstStore, QStringLiteral("The PST could not be created"));
      } else {
        auto folder = std::make_shared<fake::RedemptionObject>();
        folder->Answer(member::folder::kItems, Variant::Dispatch(items));
        auto store = std::make_shared<fake::RedemptionObject>();
        store->Answer(member::store::kDefaultFolder, Variant::Dispatch(folder));
        session->Answer(member::session::kLogonPstStore, Variant::Dispatch(store));
      }
      sessions.push_back(session);
      return session;
    });
  }
  void TearDown() override {
    com::UnregisterProgId(kProgId);
    // Clearing the creation failure keeps one test's setting from reaching the next.
    com::SetCreateFailure(kProgId, std::nullopt);
  }

  int LogonFormat() const {
    const auto logons = sessions.back()->CallsOf(member::session::kLogonPstStore, com::CallKind::Method);
    // -1 when the latest session was never logged on.
    return logons.empty() ? -1 : logons.front().args.at(1).ToI4();
  }
};

TEST_F(SessionFixture, OpensOnAFreshScratchFileWithTheFormatTheVersionAllows) {
  struct Case {
    QString version;
    int format;
  };
  // "11.2" expects format 2, while "10.9" and "16" both expect 3.
  for (const Case& c : {Case{QStringLiteral("11.2"), 2}, Case{QStringLiteral("10.9"), 3}, Case{QStringLiteral("16"), 3}}) {
    version = c.version;
    {
      // The scope closes the old file before the open that must remove it.
      QFile old(pstPath);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old scratch file");
    }
    // A fresh creator each pass, so each open makes a new session and sessions.back() is that
    // session.
    CPstMailCreator creator;
    creator.SetPstPath(pstPath);
    QString error;
    ASSERT_TRUE(creator.OpenSession(error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(pstPath)) << "the old scratch file is removed before the logon";
    EXPECT_EQ(LogonFormat(), c.format) << c.version.toStdString();
    const auto logon = sessions.back()->CallsOf(member::session::kLogonPstStore, com::CallKind::Method).front();
    // The third logon argument is the store's display name.
    EXPECT_EQ(logon.args.at(2).ToString(), QStringLiteral("Temp PST"));
    EXPECT_EQ(sessions.back()->CallsOf(member::session::kParentWindow, com::CallKind::PropertyPut).size(), 1u);
    EXPECT_TRUE(creator.EnsureInboxItems(false));
  }
}

TEST_F(SessionFixture, AnOpenSessionStaysAndCloseLogsOffOnce) {
  CPstMailCreator creator;
  creator.SetPstPath(pstPath);
  QString error;
  ASSERT_TRUE(creator.OpenSession(error));
  // Changing the path while a session is open does not make a second session.
  creator.SetPstPath(dir.filePath(QStringLiteral("other.pst")));
  EXPECT_TRUE(creator.OpenSession(error));
  EXPECT_EQ(sessions.size(), 1u);
  creator.CloseSession();
  // The second close finds no session and does not log off again.
  creator.CloseSession();
  EXPECT_EQ(sessions.back()->CallsOf(member::session::kLogoff, com::CallKind::Method).size(), 1u);
  EXPECT_FALSE(creator.HasSession());
}

TEST_F(SessionFixture, FailuresSayWhyAndAFailedLogonLeavesNoSessionBehind) {
  CPstMailCreator creator;
  QString error;
  EXPECT_FALSE(creator.OpenSession(error));
  EXPECT_FALSE(error.isEmpty()) << "an empty path is a failure with its own text";

  creator.SetPstPath(pstPath);
  // Creation fails as not registered, and the error ends with the installation hint.
  com::SetCreateFailure(kProgId, com::OleException(com::status::kClassNotRegistered));
  error.clear();
  EXPECT_FALSE(creator.OpenSession(error));
  EXPECT_TRUE(error.endsWith(QStringLiteral(". Please Verify outlook installed or not"))) << error.toStdString();
  com::SetCreateFailure(kProgId, std::nullopt);

  logonFails = true;
  error.clear();
  EXPECT_FALSE(creator.OpenSession(error));
  // The logon's own error text is passed through unchanged.
  EXPECT_EQ(error, QStringLiteral("The PST could not be created"));
  EXPECT_FALSE(creator.HasSession());

  logonFails = false;
  error.clear();
  EXPECT_TRUE(creator.OpenSession(error)) << "the next open tries again";
  // The failed session is not reused; a new one is made.
  EXPECT_EQ(sessions.size(), 2u);
}

TEST_F(SessionFixture, SaveAsMimeReportsTheSaveAndTheCopy) {
  auto itemObject = std::make_shared<fake::RedemptionObject>();
  // SaveAs writes the small message to whatever path it is given.
  itemObject->AnswerWith(member::item::kSaveAs, [](const std::vector<Variant>& args) {
    QFile file(args.at(0).ToString());
    if (file.open(QIODevice::WriteOnly)) file.write("Subject: x\r\n\r\nbody\r\n");
    return Variant();
  });
  com::DispatchDriver item(itemObject);
  CPstMailCreator creator;
  QString error;
  const QString target = dir.filePath(QStringLiteral("preview.mht"));
  // The save leaves the target with ".eml" added, and a copy of it under the exact target.
  ASSERT_TRUE(creator.SaveMailAsMHT(item, target, error));
  QFile copy(target);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("Subject: x\r\n\r\nbody\r\n"));
  EXPECT_TRUE(QFile::exists(target + QStringLiteral(".eml")));

  // A target in a folder that does not exist fails with a text.
  EXPECT_FALSE(creator.SaveMailAsMHT(item, dir.filePath(QStringLiteral("no/such/folder/p.mht")), error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  com::DispatchDriver none;
  // An empty driver fails with a text.
  EXPECT_FALSE(creator.SaveMailAsMHT(none, target, error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

// Live Exchange sessions on the fixture organisation: every logon and target kind opens the store
// and root it names; failed logons leave nothing open; target folders below the root; another
// user's mailbox opened from a mailbox record.
#include "platform/members/outlook.h"
#include "targets/live_store_rules.h"
#include "targets/tests/live_test_support.h"

namespace targets::testing {
namespace {

using outlook::testing::CallLog;
using outlook::testing::ClearCallLog;
using outlook::testing::SetCallLogEnabled;

const QString kAliceTop = QStringLiteral(
    "Top of Information Store: Calendar, Contacts, Deleted Items, Drafts, Inbox, Journal, Notes, Outbox, Sent Items, Tasks");

struct KindCase {
  Logon logon;
  int kind;
  const char* storeName;
  QString root;
};

// In every case the store name stays that of Alice's mailbox, even for the archive and public
// folder kinds. Only the root that a store-name path opens differs from case to case.
TEST_F(LiveTargetTest, EachLogonAndTargetKindOpensTheStoreAndRootItNames) {
  const QString archiveTop = QStringLiteral("Top of Information Store: Deleted Items");
  const QString publicTop = QStringLiteral("All Public Folders: ");
  // Profile, Mailbox and Hosted logons are crossed with the mailbox, public folder and archive
  // targets. Profile has no public folder case here.
  for (const KindCase& c : {KindCase{Logon::Profile, 1, "Mailbox - Alice Archer", kAliceTop},
                            KindCase{Logon::Mailbox, 1, "Mailbox - Alice Archer", kAliceTop},
                            KindCase{Logon::Hosted, 4, "Mailbox - Alice Archer", kAliceTop},
                            KindCase{Logon::Mailbox, 2, "Mailbox - Alice Archer", publicTop},
                            KindCase{Logon::Hosted, 5, "Mailbox - Alice Archer", publicTop},
                            KindCase{Logon::Profile, 3, "Mailbox - Alice Archer", archiveTop},
                            KindCase{Logon::Mailbox, 3, "Mailbox - Alice Archer", archiveTop},
                            KindCase{Logon::Hosted, 6, "Mailbox - Alice Archer", archiveTop}}) {
    SCOPED_TRACE(c.kind);
    // A fresh session for each case, so that nothing from the previous logon can answer for this
    // one.
    CLiveExchangeSession session;
    ASSERT_TRUE(LogOn(session, c.logon, c.kind)) << error_.toStdString();
    EXPECT_EQ(session.GetStoreName(), c.storeName);
    EXPECT_EQ(session.GetExchangeServerName(), "EXCH01");
    // A path of the store name alone opens the session's root rather than a folder below it.
    // Levels and folder classes are given as parallel chains, each ending in kSeparator.
    ASSERT_TRUE(session.OpenTargetFolder(session.GetStoreName() + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_));
    // For the public folders the expected text ends after the colon, so that root has no folders
    // below it.
    EXPECT_EQ(Describe(session.FolderWriter().CurrentFolder()), c.root);
  }
}

struct FailedLogonCase {
  const char* what;
  // The logon is held as a callable so that each case can call a different Logon* method with its
  // own arguments.
  std::function<bool(CLiveExchangeSession&, QString&)> logon;
  const char* text;  // part of the error text; empty for none
};

TEST_F(LiveTargetTest, AFailedLogonLeavesNoSessionOpenAndKeepsNoPassword) {
  // A distinctive text, so that the contains() check at the end finds any echo of it in the error.
  const QString wrongPassword = QStringLiteral("not-alices-Pa55");
  for (const FailedLogonCase& c : std::vector<FailedLogonCase>{
           {"wrong password", [&](auto& s, QString& e) { return s.LogonHostedMailbox("alice", "alice", wrongPassword, e, 0); }, "password"},
           {"unknown mailbox", [](auto& s, QString& e) { return s.LogonMailbox("EXCH01", "nobody", e, 0); }, "nobody"},
           {"other server", [](auto& s, QString& e) { return s.LogonMailbox("EXCH02", "alice", e, 0); }, "EXCH02"},
           {"unknown profile", [](auto& s, QString& e) { return s.LogonProfile("No Such Profile", e, 0); }, "No Such Profile"},
           {"no password", [](auto& s, QString& e) { return s.LogonHostedMailbox("alice", "alice", "", e, 0); }, ""},
           {"no server", [](auto& s, QString& e) { return s.LogonMailbox("", "alice", e, 0); }, ""}}) {
    SCOPED_TRACE(c.what);
    CLiveExchangeSession session;
    QString error;
    // Every case must fail, and must also leave neither a logon nor a root behind.
    EXPECT_FALSE(c.logon(session, error));
    EXPECT_FALSE(session.IsLoggedOn());
    EXPECT_FALSE(session.IsRootOpen());
    // A non-empty text must appear in the error, so that the message names the bad input. An empty
    // text requires no message at all, which is what the no-password and no-server cases give.
    if (*c.text) EXPECT_TRUE(error.contains(QString::fromUtf8(c.text))) << error.toStdString();
    else EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // This is checked in every case, including those that never pass the password.
    EXPECT_FALSE(error.contains(wrongPassword));
  }
}

TEST_F(LiveTargetTest, AStoreOrRootThatCannotBeOpenedLogsTheSessionOffAgain) {
  // Bob has no archive: the logon itself succeeds, the target does not.
  CLiveExchangeSession session;
  // LogOn reports false because the archive cannot be opened, even though the mailbox logon before
  // it went through.
  EXPECT_FALSE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangeArchive, QStringLiteral("bob")));
  // The failed target undoes the logon, so the session is not left half open.
  EXPECT_FALSE(session.IsLoggedOn());
  // Once logged off, even a folder of the mailbox itself can no longer be opened.
  EXPECT_FALSE(session.OpenTargetFolder(QStringLiteral("Inbox") + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_));
}

TEST_F(LiveTargetTest, LoggingOnAgainReadsTheNewSessionsServerAndStore) {
  CLiveExchangeSession session;
  // The first logon, without a user, lands on EXCH01.
  ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangePublicFolders));
  EXPECT_EQ(session.GetExchangeServerName(), "EXCH01");
  // A second logon on the same session object, as carol. Server and store name must come from this
  // logon, not from the first one.
  ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangePublicFolders, QStringLiteral("carol"))) << error_.toStdString();
  EXPECT_EQ(session.GetExchangeServerName(), "EXCH02");
  EXPECT_EQ(session.GetStoreName(), "Mailbox - Carol Chen");
}

TEST(LiveStoreRulesTest, ArchivesAreTakenByTheirName) {
  struct Case {
    const char* name;
    bool archive;
  };
  // Case is ignored, since lower- and mixed-case names both count. A name that merely ends in the
  // word archive is not taken, and neither is the empty name.
  for (const Case& c : {Case{"Archive Mailbox - Alice Archer", true}, Case{"Online archive mailbox", true},
                        Case{"Personal Archive Folders", true}, Case{"MAILBOX archive", false},
                        Case{"Mailbox - Alice Archer", false}, Case{"FOLDER-ARCHIVE", false},
                        Case{"archive-mailbox", true}, Case{"", false}})
    EXPECT_EQ(IsArchiveStoreName(QString::fromUtf8(c.name)), c.archive) << c.name;
}

TEST(LiveStoreRulesTest, ThePublicFoldersTopIsTheFirstOfTheLongestNames) {
  struct Case {
    QStringList names;
    int32_t index;
  };
  // Each list is paired with the index IndexOfLongestName must return. The empty list gives 0, as
  // does a list of empty names.
  for (const Case& c : {Case{{"12345", "123456789012", "abcdefghijkl"}, 2}, Case{{}, 0}, Case{{"", ""}, 0},
                        Case{{"All Public Folders", "Deleted Items", "Favorites"}, 1}, Case{{"a", "bb", "cc"}, 2}})
    EXPECT_EQ(IndexOfLongestName(c.names), c.index) << c.names.join(u',').toStdString();
}

struct TargetPathCase {
  const char* what;
  QStringList path;  // "<store>" stands for the store name
  bool opened;
  const char* current;  // the current folder's name; empty for none
};

// Each path is opened in turn on one session, after Inbox has been made current, to check what the
// writer holds afterwards.
TEST_F(LiveTargetTest, OpenTargetFolderMakesThePathsFolderCurrentOrNone) {
  // Bob's mailbox, so that the folders made here do not change the mailbox the others look at.
  CLiveExchangeSession session;
  ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangeMailbox, QStringLiteral("bob")));
  // An upper-case store name does not match the root. Instead a folder of that upper-case name is
  // opened below it, just as the unknown levels "Imported" and "Work" are.
  for (const TargetPathCase& c : {TargetPathCase{"root", {"<store>"}, true, "Top of Information Store"},
                                  TargetPathCase{"chain", {"Imported", "Work"}, true, "Work"},
                                  TargetPathCase{"other case", {"<STORE>"}, true, "MAILBOX - BOB BAKER"},
                                  TargetPathCase{"empty", {}, false, ""}}) {
    SCOPED_TRACE(c.what);
    // The writer holds a folder from before: a path that opens none must not leave it there.
    ASSERT_TRUE(session.OpenTargetFolder(QStringLiteral("Inbox") + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_));
    QStringList levels;
    for (const QString& level : c.path)
      levels << (level == "<store>" ? session.GetStoreName() : level == "<STORE>" ? session.GetStoreName().toUpper() : level);
    QStringList classes;
    // One folder class per level, to keep the class chain as long as the path chain.
    for (qsizetype i = 0; i < levels.size(); ++i) classes << QStringLiteral("IPF.Note");
    // Cleared so that the text streamed on a failure comes from this call and not from the Inbox
    // open above.
    error_.clear();
    EXPECT_EQ(session.OpenTargetFolder(Chain(levels), Chain(classes), error_), c.opened) << error_.toStdString();
    // An empty expected name stands for "no current folder", which is what the empty path must
    // leave.
    EXPECT_EQ(session.FolderWriter().HasCurrentFolder() ? Name(session.FolderWriter().CurrentFolder()) : QString(), c.current);
  }
}

TEST_F(LiveTargetTest, WithoutARootNoTargetFolderIsCurrent) {
  CLiveExchangeSession session;
  ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangeMailbox));
  ASSERT_TRUE(session.OpenTargetFolder(QStringLiteral("Inbox") + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_));
  // Logoff drops the root, so the Inbox opened just before can no longer serve as a target.
  session.Logoff();
  EXPECT_FALSE(session.OpenTargetFolder(QStringLiteral("Inbox") + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_));
  // The earlier Inbox must not stay current after the failed open.
  EXPECT_FALSE(session.FolderWriter().HasCurrentFolder());
}

}  // namespace
}  // namespace targets::testing

// Folder paths back to folders: letter case, blanks, "Unknown", separators at the end, the
// trash, failures on the way, and proxy accounts chosen by the account segment.
#include "platform/groupwise/testing.h"
#include "platform/members/groupwise.h"
#include "reader/session/tests/routines_fixture.h"

namespace reader::testing {
namespace {

namespace gwt = groupwise::testing;
namespace member = groupwise::member;

class FolderPathTest : public RoutinesTest {};

TEST_F(FolderPathTest, SingleAccountPathsResolveByNameFromTheRoot) {
  LoginAs("ann");
  struct Case {
    QString path;
    bool result;
    const char* current;  // name of the current folder afterwards; "" for none
  } cases[] = {
      {Path({"any", "mailbox"}), true, "Mailbox"},
      {Path({"any", "  Mailbox"}), true, "Mailbox"},
      {Path({"any", "Mailbox "}), false, ""},
      {Path({"any", " Leading"}), true, " Leading"},
      {Path({"any", "Leading"}), true, " Leading"},
      {Path({"any", "   "}), true, "Unknown"},
      {Path({"any", "Projects", "DEEP"}), true, "Deep"},
      {Path({"any", "Projects", ""}), true, "Projects"},
      {Path({"any", "", "Projects"}), false, ""},
      {Path({"any"}), true, ""},
      {Path({"Ann Ames", "Wastebasket"}), false, ""},
      {Path({"Ann Ames", "Trash"}), false, ""},
      {Path({"any", "Nowhere", "Deep"}), false, ""},
      {QString(), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    com::SafeReleaseDispatch(session.currentFolder);
    QString error;
    EXPECT_EQ(session.GetFolderHandle(c.path, error), c.result);
    EXPECT_EQ(CurrentFolderName(), QString::fromUtf8(c.current));
  }
}

TEST_F(FolderPathTest, AFolderThatCannotBeOpenedOnTheWayIsNotLeftCurrent) {
  LoginAs("ann");
  gwt::InjectFault(groupwise::ObjectKind::Folder, member::folder::kChildFolders, {gwt::FaultType::DispatchError, QStringLiteral("busy")},
                   "Projects");
  QString error;
  EXPECT_FALSE(session.GetFolderHandle(Path({"Ann Ames", "Projects", "Deep"}), error));
  EXPECT_TRUE(session.currentFolder.IsEmpty());
  // The listing must not show Projects in place of Deep: Tidemark learns the folder is missing.
  EXPECT_FALSE(session.FillAllItems(Path({"Ann Ames", "Projects", "Deep"}), error));
  EXPECT_TRUE(sink.Rows().empty());
  EXPECT_EQ(sink.Counts(), std::vector<int>{kItemCountFolderNotFound});
  // The last folder of the path is the one asked for, whatever its own children do.
  EXPECT_FALSE(session.GetFolderHandle(Path({"Ann Ames", "Projects"}), error));
  EXPECT_EQ(CurrentFolderName(), QStringLiteral("Projects"));
}

TEST_F(FolderPathTest, ProxyPathsChooseTheAccountByItsRootName) {
  LoginAs("ann", true);
  QString error;
  EXPECT_TRUE(session.GetFolderHandle(Path({" ben bell ", "Mailbox"}), error));
  EXPECT_EQ(CurrentFolderName(), QStringLiteral("Mailbox"));
  EXPECT_EQ(session.proxyAccountName, QStringLiteral("BEN BELL"));

  // The same account again opens nothing through the address book.
  gwt::ClearCallLog();
  gwt::SetCallLogEnabled(true);
  com::SafeReleaseDispatch(session.currentFolder);
  EXPECT_TRUE(session.GetFolderHandle(Path({"BEN BELL", "mailbox"}), error));
  gwt::SetCallLogEnabled(false);
  for (const gwt::CallRecord& call : gwt::CallLog()) EXPECT_NE(call.member, member::account::kSystemAddressBook);
  EXPECT_EQ(CurrentFolderName(), QStringLiteral("Mailbox"));

  // An account path alone is resolved with no current folder.
  com::SafeReleaseDispatch(session.currentFolder);
  EXPECT_TRUE(session.GetFolderHandle(Path({"Ann Ames"}), error));
  EXPECT_TRUE(session.currentFolder.IsEmpty());
  EXPECT_TRUE(session.GetFolderHandle(Path({"Ann Ames", "", "x"}), error));
  EXPECT_TRUE(session.currentFolder.IsEmpty());
}

TEST_F(FolderPathTest, AnAccountThatOpensNoProxyLeavesNoAccountOpen) {
  LoginAs("ann", true);
  QString error;
  // Cy refuses; the accounts tried before him must not stand in for his.
  EXPECT_FALSE(session.GetFolderHandle(Path({"Cy Cole", "Mailbox"}), error));
  EXPECT_TRUE(session.proxyAccountName.isEmpty());
  EXPECT_TRUE(session.proxyAccount.IsEmpty());
  EXPECT_TRUE(session.rootFolder.IsEmpty());
  EXPECT_FALSE(session.FillAllItems(Path({"Cy Cole", "Trash"}), error));
  EXPECT_TRUE(sink.Rows().empty());
  EXPECT_EQ(sink.Counts(), std::vector<int>{kItemCountFolderNotFound});
}

}  // namespace
}  // namespace reader::testing

// Folder paths back to folders: letter case, blanks, "Unknown", separators at the end, the
// trash, failures on the way, proxy accounts chosen by the account segment, and the paths of many
// sibling folders, also while the folders change.
#include <sqlite3.h>

#include "platform/groupwise/testing.h"
#include "platform/members/groupwise.h"
#include "reader/session/tests/routines_fixture.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/postoffice/post_office_builder.h"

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
      {TrashPath("Ann Ames"), false, ""},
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
  // The listing must not show Projects in place of Deep, nor call Deep missing: it fails with
  // GroupWise's words on why Deep could not be reached.
  EXPECT_FALSE(session.FillAllItems(Path({"Ann Ames", "Projects", "Deep"}), error));
  EXPECT_EQ(error, QStringLiteral("busy"));
  EXPECT_TRUE(sink.Rows().empty());
  EXPECT_TRUE(sink.Counts().empty());
  // A folder that is not there is still told apart as missing.
  EXPECT_FALSE(session.FillAllItems(Path({"Ann Ames", "Nowhere"}), error));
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
  EXPECT_FALSE(session.FillAllItems(TrashPath("Cy Cole"), error));
  EXPECT_TRUE(sink.Rows().empty());
  EXPECT_EQ(sink.Counts(), std::vector<int>{kItemCountFolderNotFound});
}

// A mailbox of its own, in the caching mode's folder: its folders can change under the session.
class SiblingFolders {
 public:
  explicit SiblingFolders(const QStringList& names) {
    postoffice::PostOfficeBuilder b(StorePath(), QStringLiteral("SIB"));
    const postoffice::Id user = b.AddUser(
        {QStringLiteral("sib"), QStringLiteral("Sib"), QStringLiteral("sib@test.example"), QString::fromLatin1(kPassword)});
    for (const QString& name : names) b.AddFolder(b.RootFolder(user), name, 0);
    b.Commit();
  }
  QString Folder() const { return dir_.path(); }
  // Another writer of the file, as a GroupWise client beside Wellhead would be.
  void Change(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

 private:
  QString StorePath() const { return postoffice::PostOfficeBuilder::MailboxStorePath(dir_.path()); }
  QTemporaryDir dir_;
};

// Items read from child-folder collections.
int ChildFolderReads() {
  int reads = 0;
  for (const gwt::CallRecord& call : gwt::CallLog())
    if (call.kind == groupwise::ObjectKind::FolderCollection && call.member == member::folders::kItem) ++reads;
  return reads;
}

// Exporting n sibling folders must not read n²/2 of them (each read a round trip to Tidemark):
// the paths through one folder walk its children once.
TEST_F(FolderPathTest, ThePathsOfSiblingFoldersWalkThemOnce) {
  QStringList names;
  for (int i = 1; i <= 40; ++i)
    names << (i % 4 ? QStringLiteral("Folder %1").arg(i) : QString::fromUtf8("Dossier n°%1 – Zoë's, \"ÉTÉ\"").arg(i));
  SiblingFolders mailbox(names);
  QString error;
  ASSERT_TRUE(session.OfflineLogin(QStringLiteral("sib"), QString::fromLatin1(kPassword), mailbox.Folder(), error, 0))
      << error.toStdString();
  gwt::SetCallLogEnabled(true);
  sink.Clear();
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    com::SafeReleaseDispatch(session.currentFolder);
    ASSERT_TRUE(session.GetFolderHandle(QStringLiteral("Sib") + kFolderPathSeparator + name, error));
    EXPECT_EQ(CurrentFolderName(), name);
  }
  // Once the whole collection, then one read a path.
  EXPECT_LE(ChildFolderReads(), 2 * names.size());
  // A keep-alive still goes before each read.
  EXPECT_EQ(sink.Pings(), ChildFolderReads() + names.size());
}

// A name longer than a file name goes out in the tree cut to 255 bytes of UTF-8, never inside a
// character, and the path made of the cut name finds the folder; so does one far longer than
// the store reads.
TEST_F(FolderPathTest, ANameTooLongForAFileNameGoesOutCutAndItsPathFindsTheFolder) {
  const QString accented = QString(300, QChar(0x00E9));
  const QString huge = QString(5000000, u'F');
  SiblingFolders mailbox({QStringLiteral("Short"), accented, huge});
  QString error;
  ASSERT_TRUE(session.OfflineLogin(QStringLiteral("sib"), QString::fromLatin1(kPassword), mailbox.Folder(), error, 10))
      << error.toStdString();
  QStringList sent;
  for (const ST_GW_FOLDER_MSG& record : sink.Folders()) sent << SlotText(record.name);
  EXPECT_EQ(sent, (QStringList{QStringLiteral("Sib"), QStringLiteral("Short"), QString(127, QChar(0x00E9)),
                               QString(255, u'F'), QStringLiteral("Trash")}));
  for (const QString& name : sent.mid(1, 3)) {
    com::SafeReleaseDispatch(session.currentFolder);
    ASSERT_TRUE(session.GetFolderHandle(QStringLiteral("Sib") + kFolderPathSeparator + name, error));
    EXPECT_TRUE(CurrentFolderName().startsWith(name));
  }
}

// Siblings whose names compare equal (letter case, a leading blank, long names alike in the 255
// bytes a name is sent as) are told apart by which of them a path's level says, whether the
// positions are learnt or remembered; the first goes by its name alone.
TEST_F(FolderPathTest, SiblingsOfOneNameAreFoundByWhichOfThemThePathSays) {
  const QString longStart(255, u'L');
  const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("ALPHA"), QStringLiteral(" Alpha"),
                             longStart + QStringLiteral("first"), longStart + QStringLiteral("second")};
  const QStringList levels = {QStringLiteral("Alpha"), QStringLiteral("ALPHA<<GWNTH>>2"), QStringLiteral(" Alpha<<GWNTH>>3"),
                              longStart, longStart + QStringLiteral("<<GWNTH>>2")};
  SiblingFolders mailbox(names);
  QString error;
  ASSERT_TRUE(session.OfflineLogin(QStringLiteral("sib"), QString::fromLatin1(kPassword), mailbox.Folder(), error, 0))
      << error.toStdString();
  for (int round = 0; round < 2; ++round) {
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
      SCOPED_TRACE(levels[i].left(40).toStdString());
      com::SafeReleaseDispatch(session.currentFolder);
      ASSERT_TRUE(session.GetFolderHandle(QStringLiteral("Sib") + kFolderPathSeparator + levels[i], error));
      EXPECT_EQ(CurrentFolderName(), names[i]);
    }
  }
  com::SafeReleaseDispatch(session.currentFolder);
  EXPECT_FALSE(session.GetFolderHandle(QStringLiteral("Sib<<GWTAG>>alpha<<GWNTH>>4"), error));
}

// Names that hold what paths are written with are found by their own levels, each its own
// folder: none is read as a later sibling of another name or as two levels.
TEST_F(FolderPathTest, NamesThatHoldThePathsMarksFindTheirOwnFolders) {
  const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("ALPHA"), QStringLiteral("Alpha<<GWNTH>>2"),
                             QStringLiteral("A\\B"), QStringLiteral("A<<GWTAG>>B"), QStringLiteral("A")};
  SiblingFolders mailbox(names);
  QString error;
  ASSERT_TRUE(session.OfflineLogin(QStringLiteral("sib"), QString::fromLatin1(kPassword), mailbox.Folder(), error, 0))
      << error.toStdString();
  SiblingNames siblings;
  QStringList levels;
  for (const QString& name : names) levels << ReaderPathLevel(name, siblings.Next(name));
  for (int round = 0; round < 2; ++round) {
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
      SCOPED_TRACE(levels[i].toStdString());
      com::SafeReleaseDispatch(session.currentFolder);
      ASSERT_TRUE(session.GetFolderHandle(QStringLiteral("Sib") + kFolderPathSeparator + levels[i], error));
      EXPECT_EQ(CurrentFolderName(), names[i]);
    }
  }
}

// A folder is found by its name whatever happened to its siblings since the last path through
// their parent; a name that is gone is not found.
TEST_F(FolderPathTest, SiblingsThatChangedBetweenTwoPathsStillResolveByName) {
  const struct Case {
    const char* name;
    const char* change;
    const char* path;
    const char* current;  // "" for none
  } cases[] = {
      {"a sibling before it removed", "DELETE FROM folders WHERE name = 'Alpha'", "Gamma", "Gamma"},
      {"a sibling added before it", "UPDATE folders SET position = position + 1; "
                                    "INSERT INTO folders(user, parent, position, name, type) "
                                    "SELECT user, parent, 0, 'Aardvark', 0 FROM folders WHERE name = 'Alpha'",
       "Gamma", "Gamma"},
      {"names swapped in place", "UPDATE folders SET name = CASE name WHEN 'Beta' THEN 'Old Beta' "
                                 "WHEN 'Gamma' THEN 'Beta' ELSE name END",
       "Beta", "Beta"},
      {"renamed away", "UPDATE folders SET name = 'Delta' WHERE name = 'Beta'", "Beta", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SiblingFolders mailbox({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    CQvGWSession reader{logFolder.path()};
    reader.setNotificationSink(&sink);
    QString error;
    ASSERT_TRUE(reader.OfflineLogin(QStringLiteral("sib"), QString::fromLatin1(kPassword), mailbox.Folder(), error, 0))
        << error.toStdString();
    for (const char* name : {"Gamma", "Beta"})
      ASSERT_TRUE(reader.GetFolderHandle(QStringLiteral("Sib") + kFolderPathSeparator + name, error)) << name;
    mailbox.Change(c.change);
    com::SafeReleaseDispatch(reader.currentFolder);
    EXPECT_EQ(reader.GetFolderHandle(QStringLiteral("Sib") + kFolderPathSeparator + c.path, error), *c.current != 0);
    QString current;
    if (!reader.currentFolder.IsEmpty())
      current = reader.currentFolder.GetProperty(member::folder::kName, com::VarType::BStr).ToString();
    EXPECT_EQ(current, QString::fromUtf8(c.current));
  }
}

}  // namespace
}  // namespace reader::testing

// The folder tree walk: order, numbering and kinds of the records, the nameless folder, the stop
// and the trash rules, the folders it cannot read, and a tree nested deeper than a thread's stack.
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "platform/groupwise/testing.h"
#include "platform/members/groupwise.h"
#include "reader/session/tests/routines_fixture.h"
#include "tools/postoffice/post_office_builder.h"

namespace reader::testing {
namespace {

namespace gwt = groupwise::testing;
namespace member = groupwise::member;

// One expected folder record: the text in its name slot, its kind and display code, and the parent
// and own ids that place it in the tree.
struct Expected {
  const char* name;
  int kind;
  int displayCode;
  int parentId;
  int ownId;
};

// Compares records with the expected list strictly in order. The size is checked with ASSERT
// first, so records[i++] cannot run past the end. Every record must also carry account id 1795,
// the id of the "walker" account in these tests.
void ExpectRecords(const std::vector<ST_GW_FOLDER_MSG>& records, std::initializer_list<Expected> expected) {
  ASSERT_EQ(records.size(), expected.size());
  size_t i = 0;
  for (const Expected& e : expected) {
    // Tags any failure inside the loop with the expected name, so a mismatch deep in the list
    // points at its folder.
    SCOPED_TRACE(e.name);
    const ST_GW_FOLDER_MSG& r = records[i++];
    EXPECT_EQ(SlotText(r.name), QString::fromUtf8(e.name));
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(r.displayCode, e.displayCode);
    EXPECT_EQ(r.parentId, e.parentId);
    EXPECT_EQ(r.ownId, e.ownId);
    EXPECT_EQ(r.accountId, 1795);
  }
}

// WalkWalker logs "walker" in through MainLogin and hands sendTree on. The default 10 has the tree
// walked, and 0 has nothing sent. The error text is dropped, so tests that need it call
// FillAllAccountFolder themselves.
class FolderWalkTest : public RoutinesTest {
 protected:
  bool WalkWalker(int sendTree = 10) {
    QString error;
    return session.MainLogin("walker", QString::fromLatin1(kAddress), kPort, QString::fromLatin1(kPassword), error,
                             sendTree);
  }
};

// Worked trace of the full walk. The root record has parent 10 and takes the account id 1795 as
// its own id. Top-level folders have parent 11, and own ids run from 12 in depth-first order: A is
// 12, its children A1 and A2 are 13 and 14 under parent 12, then B is 15. Trash comes last as 16.
// The nameless folder between A1 and A2 gets neither a record nor an id, which is why A2 is 14 and
// not 15.
TEST_F(FolderWalkTest, RootFoldersDepthFirstThenTrashWithNamelessFoldersLeftOut) {
  ASSERT_TRUE(WalkWalker());
  ExpectRecords(sink.Folders(), {{"Walker", 12, 16, 10, 1795},
                                 {"A", 6, 18, 11, 12},
                                 {"A1", 6, 18, 12, 13},
                                 {"A2", -1, 18, 12, 14},
                                 {"B", 3, 18, 11, 15},
                                 {"Trash", 9, 18, 11, 16}});
  // The counter keeps the last own id it handed out, which is Trash's 16.
  EXPECT_EQ(session.folderIdCounter, 16);
  // One keep-alive before every child folder looked at: A, B; A1, the nameless one, A2.
  EXPECT_EQ(sink.Pings(), 5);
}

// A stop set while A1's record is delivered ends the walk at every level, so A2 and B never come.
// Trash is still sent and takes the next id, 14.
TEST_F(FolderWalkTest, AStopEndsEveryLevelButTheTrashIsStillSent) {
  // The hook runs as each record reaches the sink, so the stop flag changes in the middle of the
  // walk.
  sink.onFolder = [this](const QByteArray& payload) {
    if (SlotText(ReadPayload<ST_GW_FOLDER_MSG>(payload)->name) == QStringLiteral("A1"))
      session.setStopFlag(kRunStateStop);
  };
  ASSERT_TRUE(WalkWalker());
  ExpectRecords(sink.Folders(), {{"Walker", 12, 16, 10, 1795},
                                 {"A", 6, 18, 11, 12},
                                 {"A1", 6, 18, 12, 13},
                                 {"Trash", 9, 18, 11, 14}});
}

// Paused is not treated as a stop: all six records of the full walk arrive.
TEST_F(FolderWalkTest, APausedRunGoesOn) {
  session.setStopFlag(kRunStatePaused);
  ASSERT_TRUE(WalkWalker());
  EXPECT_EQ(sink.Folders().size(), 6u);
}

// With sendTree 0 the login still succeeds but nothing reaches the sink, and calling
// FillAllAccountFolder directly with 0 returns false.
TEST_F(FolderWalkTest, WithoutTheTreeFlagNothingIsWalked) {
  ASSERT_TRUE(WalkWalker(0));
  EXPECT_TRUE(sink.notes.empty());
  QString error;
  EXPECT_FALSE(session.FillAllAccountFolder(session.account, 0, error));
}

TEST_F(FolderWalkTest, AnAccountWithoutItsRootRecordSendsNoTrashRecord) {
  // Tidemark would hang that trash under whichever account node it started last.
  for (gwt::FaultType fault : {gwt::FaultType::NoObject, gwt::FaultType::DispatchError}) {
    // Faults, sink contents and held objects are reset on each pass so the two fault kinds are
    // tried independently.
    gwt::ClearFaults();
    sink.Clear();
    session.ReleaseAllPointers();
    // The fault is tied to the account "walker", so only its root lookup fails, either with no
    // object or with a dispatch error.
    gwt::InjectFault(groupwise::ObjectKind::Account, member::account::kRootFolder, {fault, QStringLiteral("no root")}, "walker");
    ASSERT_TRUE(WalkWalker());
    EXPECT_TRUE(sink.Folders().empty());
  }
  // Here the root is found but its name cannot be read. FillAllAccountFolder still returns true
  // and sends nothing, and it passes the fault text "x" out through error.
  gwt::ClearFaults();
  sink.Clear();
  gwt::InjectFault(groupwise::ObjectKind::Folder, member::folder::kName, {gwt::FaultType::DispatchError, QStringLiteral("x")},
                   "Walker");
  QString error;
  EXPECT_TRUE(session.FillAllAccountFolder(session.account, 10, error));
  EXPECT_TRUE(sink.Folders().empty());
  EXPECT_EQ(error, QStringLiteral("x"));
}

// What the walk sends stays as it was; what it leaves out is noted for the user.
TEST_F(FolderWalkTest, FoldersThatCannotBeReadAreNotedAndTheRecordsStayAsTheyWere) {
  // The member is the one that fails on the named folder. Sound case: A's second child is the
  // nameless folder, noted as "Walker\A: sub-folder 2", which is the parent's path and the 1-based
  // position. When A's sub-folders fail, A is still sent but A1 and A2 are not, so B moves to 13.
  // When B's name fails, B is left out and Trash takes 15, while the note for the nameless folder
  // stays.
  struct Case {
    const char* name;
    com::DispId member;  // the member that fails on the folder named below; 0: none
    const char* folder;
    std::vector<std::string> records;  // "name own-id/parent-id"
    QStringList notes;
  } cases[] = {
      {"sound", 0, "", {"Walker 1795/10", "A 12/11", "A1 13/12", "A2 14/12", "B 15/11", "Trash 16/11"},
       {"Walker\\A: sub-folder 2"}},
      {"sub-folders", member::folder::kChildFolders, "A", {"Walker 1795/10", "A 12/11", "B 13/11", "Trash 14/11"},
       {"Walker\\A: its sub-folders (damaged)"}},
      {"name", member::folder::kName, "B", {"Walker 1795/10", "A 12/11", "A1 13/12", "A2 14/12", "Trash 15/11"},
       {"Walker\\A: sub-folder 2", "Walker: sub-folder 2 (damaged)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gwt::ClearFaults();
    sink.Clear();
    session.ReleaseAllPointers();
    // A member of 0 means no fault, which is the sound case.
    if (c.member)
      gwt::InjectFault(groupwise::ObjectKind::Folder, c.member, {gwt::FaultType::DispatchError, QStringLiteral("damaged")},
                       QString::fromUtf8(c.folder));
    ASSERT_TRUE(WalkWalker());
    std::vector<std::string> records;
    for (const ST_GW_FOLDER_MSG& r : sink.Folders())
      records.push_back(SlotText(r.name).toStdString() + " " + std::to_string(r.ownId) + "/" + std::to_string(r.parentId));
    EXPECT_EQ(records, c.records);
    // Each left-out folder is both sent to the sink and kept in the session's list, with the fault
    // text in parentheses.
    EXPECT_EQ(sink.LeftOutFolders(), c.notes) << "Tidemark is told of each";
    EXPECT_EQ(session.TakeUnreadFolders(), c.notes);
    // A second take returns nothing, because the first take empties the list.
    EXPECT_TRUE(session.TakeUnreadFolders().isEmpty()) << "taking empties the list";
  }
}

// A mailbox whose root or folder cannot be shown: the login goes through and the user is told
// what the tree lacks, where a name with a NUL character would arrive empty or cut short.
TEST_F(FolderWalkTest, ARootOrFolderThatCannotBeShownIsNoted) {
  // rootName becomes the account's root record name, and rootFault optionally breaks the account's
  // root lookup. With no root, a raising root or a NUL in the root name, no records are sent and
  // one note names the mailbox root. With a good root, the NUL-named first sub-folder is skipped,
  // so "Shown" takes 12 and Trash 13.
  struct Case {
    const char* label;
    QString rootName;
    std::optional<gwt::Fault> rootFault;
    std::vector<std::string> records;  // "name own-id/parent-id"
    QStringList notes;
  } cases[] = {
      {"root not given", QStringLiteral("Nul"), gwt::Fault{gwt::FaultType::NoObject, {}}, {}, {"The mailbox: its root folder"}},
      {"root raises", QStringLiteral("Nul"), gwt::Fault{gwt::FaultType::DispatchError, QStringLiteral("no root")}, {},
       {"The mailbox: its root folder (no root)"}},
      {"root name holds a NUL", QString(QChar(u'\0')) + QStringLiteral("Nul"), std::nullopt, {},
       {"The mailbox: its root folder (its name holds a NUL character)"}},
      {"folder name holds a NUL", QStringLiteral("Nul"), std::nullopt, {"Nul 1795/10", "Shown 12/11", "Trash 13/11"},
       {"Nul: sub-folder 1 (its name holds a NUL character)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    gwt::ClearFaults();
    sink.Clear();
    session.ReleaseAllPointers();
    // Each case builds its own post office in a fresh temporary folder, so cases share no store.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
      // The builder lives only in this block, and the store is committed before the login reads
      // it.
      postoffice::PostOfficeBuilder b(postoffice::PostOfficeBuilder::MailboxStorePath(folder.path()), QStringLiteral("NUL"));
      postoffice::Id user =
          b.AddUser({QStringLiteral("nul"), c.rootName, QStringLiteral("nul@test.example"), QString::fromLatin1(kPassword)});
      // The NUL-named folder is added first, which makes it sub-folder 1 in the note. It holds a
      // message, so it is not empty.
      postoffice::Id hidden = b.AddFolder(b.RootFolder(user), QString(QChar(u'\0')) + QStringLiteral("Hidden"), 1);
      b.AddMessage(hidden, {});
      b.AddFolder(b.RootFolder(user), QStringLiteral("Shown"), 1);
      b.Commit();
    }
    // The fault is set after the store is built and applies only to the account "nul".
    if (c.rootFault) gwt::InjectFault(groupwise::ObjectKind::Account, member::account::kRootFolder, *c.rootFault, "nul");
    QString error;
    // Every case must still log in. The note, not a failed login, is how the missing parts are
    // reported.
    ASSERT_TRUE(session.OfflineLogin(QStringLiteral("nul"), QString::fromLatin1(kPassword), folder.path(), error, 10))
        << error.toStdString();
    std::vector<std::string> records;
    for (const ST_GW_FOLDER_MSG& r : sink.Folders())
      records.push_back(SlotText(r.name).toStdString() + " " + std::to_string(r.ownId) + "/" + std::to_string(r.parentId));
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(sink.LeftOutFolders(), c.notes) << "Tidemark is told of each";
    EXPECT_EQ(session.TakeUnreadFolders(), c.notes);
  }
  // Faults are cleared so they cannot reach later tests.
  gwt::ClearFaults();
}

// Each level of nesting used to take a frame of the walking thread's stack; a stack far smaller
// than the tree is deep now carries the whole walk.
TEST_F(FolderWalkTest, AFolderTreeNestedDeeperThanTheStackIsWalkedInOrder) {
  // 3000 nested levels under the root, deep enough to need far more than the 256 KiB stack given
  // below if each level took a frame.
  constexpr int kDepth = 3000;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  {
    postoffice::PostOfficeBuilder b(postoffice::PostOfficeBuilder::MailboxStorePath(folder.path()),
                                    QStringLiteral("DEEP"));
    postoffice::Id user = b.AddUser({QStringLiteral("deep"), QStringLiteral("Deep"), QStringLiteral("deep@test.example"),
                                     QString::fromLatin1(kPassword)});
    postoffice::Id parent = b.RootFolder(user);
    // Each new folder becomes the parent of the next, giving the chain L1 to L3000.
    for (int level = 1; level <= kDepth; ++level) parent = b.AddFolder(parent, QStringLiteral("L%1").arg(level), 1);
    b.Commit();
  }
  bool loggedIn = false;
  QString error;
  // The login runs on its own thread so that its stack size can be set. The captured loggedIn and
  // error are read only after wait returns.
  std::unique_ptr<QThread> walker(QThread::create([&] {
    loggedIn = session.OfflineLogin(QStringLiteral("deep"), QString::fromLatin1(kPassword), folder.path(), error, 10);
  }));
  walker->setStackSize(256 * 1024);
  walker->start();
  // Waits up to 600000 ms. The assert fails if the thread has not finished by then.
  ASSERT_TRUE(walker->wait(QDeadlineTimer(600000)));
  ASSERT_TRUE(loggedIn) << error.toStdString();
  const std::vector<ST_GW_FOLDER_MSG> records = sink.Folders();
  // 3002 records: the root, 3000 levels and Trash.
  ASSERT_EQ(records.size(), static_cast<size_t>(kDepth + 2));
  // Level n sits at index n with own id 11+n under parent 10+n: L1 is 12 under 11, L2 is 13 under
  // 12, and so on.
  for (int level = 1; level <= kDepth; ++level) {
    const ST_GW_FOLDER_MSG& r = records[static_cast<size_t>(level)];
    ASSERT_EQ(SlotText(r.name), QStringLiteral("L%1").arg(level));
    ASSERT_EQ(r.ownId, 11 + level);
    ASSERT_EQ(r.parentId, 10 + level);
  }
  EXPECT_EQ(SlotText(records.back().name), QStringLiteral("Trash"));
  // Trash follows the deepest level with 12 + 3000 = 3012.
  EXPECT_EQ(records.back().ownId, 12 + kDepth);
  EXPECT_TRUE(session.TakeUnreadFolders().isEmpty());
}

TEST_F(FolderWalkTest, FolderTypesMapToTreeImages) {
  const std::pair<int, int> table[] = {{1, 3},   {2, 6},   {3, 10},  {4, -1},  {5, 13},  {6, 1},  {7, 2},
                                       {8, 10},  {9, -1},  {12, 7},  {13, 8},  {14, 11}, {15, -1}, {16, 11},
                                       {17, -1}, {0, -1},  {-3, -1}};
  // Types missing from the mapping, here 4, 9, 15 and 17, and out-of-range values such as 0 and
  // -3, give -1.
  for (auto [type, kind] : table) EXPECT_EQ(MapGWFolderType(type), kind) << type;
}

}  // namespace
}  // namespace reader::testing

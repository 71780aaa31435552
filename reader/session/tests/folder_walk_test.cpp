// The folder tree walk: order, numbering and kinds of the records, the nameless folder, the stop
// and the trash rules.
#include "platform/groupwise/testing.h"
#include "reader/session/tests/routines_fixture.h"

namespace reader::testing {
namespace {

namespace gwt = groupwise::testing;

struct Expected {
  const char* name;
  int kind;
  int displayCode;
  int parentId;
  int ownId;
};

void ExpectRecords(const std::vector<ST_GW_FOLDER_MSG>& records, std::initializer_list<Expected> expected) {
  ASSERT_EQ(records.size(), expected.size());
  size_t i = 0;
  for (const Expected& e : expected) {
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

class FolderWalkTest : public RoutinesTest {
 protected:
  bool WalkWalker(int sendTree = 10) {
    QString error;
    return session.MainLogin("walker", QString::fromLatin1(kAddress), kPort, QString::fromLatin1(kPassword), error,
                             sendTree);
  }
};

TEST_F(FolderWalkTest, RootFoldersDepthFirstThenTrashWithNamelessFoldersLeftOut) {
  ASSERT_TRUE(WalkWalker());
  ExpectRecords(sink.Folders(), {{"Walker", 12, 16, 10, 1795},
                                 {"A", 6, 18, 11, 12},
                                 {"A1", 6, 18, 12, 13},
                                 {"A2", -1, 18, 12, 14},
                                 {"B", 3, 18, 11, 15},
                                 {"Trash", 9, 18, 11, 16}});
  EXPECT_EQ(session.folderIdCounter, 16);
  // One keep-alive before every child folder looked at: A, B; A1, the nameless one, A2.
  EXPECT_EQ(sink.Pings(), 5);
}

TEST_F(FolderWalkTest, AStopEndsEveryLevelButTheTrashIsStillSent) {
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

TEST_F(FolderWalkTest, APausedRunGoesOn) {
  session.setStopFlag(kRunStatePaused);
  ASSERT_TRUE(WalkWalker());
  EXPECT_EQ(sink.Folders().size(), 6u);
}

TEST_F(FolderWalkTest, WithoutTheTreeFlagNothingIsWalked) {
  ASSERT_TRUE(WalkWalker(0));
  EXPECT_TRUE(sink.notes.empty());
  QString error;
  EXPECT_FALSE(session.FillAllAccountFolder(session.account, 0, error));
}

TEST_F(FolderWalkTest, AnAccountWithoutItsRootRecordSendsNoTrashRecord) {
  // Tidemark would hang that trash under whichever account node it started last.
  for (gwt::FaultType fault : {gwt::FaultType::NoObject, gwt::FaultType::DispatchError}) {
    gwt::ClearFaults();
    sink.Clear();
    session.ReleaseAllPointers();
    gwt::InjectFault(groupwise::ObjectKind::Account, 0x60010016, {fault, QStringLiteral("no root")}, "walker");
    ASSERT_TRUE(WalkWalker());
    EXPECT_TRUE(sink.Folders().empty());
  }
  gwt::ClearFaults();
  sink.Clear();
  gwt::InjectFault(groupwise::ObjectKind::Folder, 0x6001000B, {gwt::FaultType::DispatchError, QStringLiteral("x")},
                   "Walker");
  QString error;
  EXPECT_TRUE(session.FillAllAccountFolder(session.account, 10, error));
  EXPECT_TRUE(sink.Folders().empty());
  EXPECT_EQ(error, QStringLiteral("x"));
}

TEST_F(FolderWalkTest, FolderTypesMapToTreeImages) {
  const std::pair<int, int> table[] = {{1, 3},   {2, 6},   {3, 10},  {4, -1},  {5, 13},  {6, 1},  {7, 2},
                                       {8, 10},  {9, -1},  {12, 7},  {13, 8},  {14, 11}, {15, -1}, {16, 11},
                                       {17, -1}, {0, -1},  {-3, -1}};
  for (auto [type, kind] : table) EXPECT_EQ(MapGWFolderType(type), kind) << type;
}

}  // namespace
}  // namespace reader::testing

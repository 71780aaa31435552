// RDM_LISTFOLDER's rows: messages with the box-type and exclude rules, dates, address-book
// entries by index, the trash, missing folders, progress to the item dialog and the stop.
#include "reader/session/gw_calls.h"
#include "reader/session/tests/routines_fixture.h"

namespace reader::testing {
namespace {

class FolderListingTest : public RoutinesTest {
 protected:
  void SetUp() override {
    RoutinesTest::SetUp();
    LoginAs("ann");
  }
  bool List(const QString& path) {
    QString error;
    return session.FillAllItems(path, error);
  }
  static QStringList Subjects(const std::vector<ST_GW_LIST_ROW>& rows) {
    QStringList subjects;
    for (const ST_GW_LIST_ROW& row : rows) subjects << SlotText(row.subject);
    return subjects;
  }
};

TEST_F(FolderListingTest, MessageRowsLeaveOutBoxType2AndExcludedMessages) {
  const PostOffice& po = Build();
  EXPECT_TRUE(List(Path({"Ann Ames", "Mailbox"})));
  EXPECT_EQ(sink.Counts(), std::vector<int>{5});
  std::vector<ST_GW_LIST_ROW> rows = sink.Rows();
  EXPECT_EQ(Subjects(rows), (QStringList{"First", "Meeting", "Unflagged"}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(SlotText(rows[0].sender), QStringLiteral("Ben Bell"));
  EXPECT_EQ(SlotText(rows[0].date), QStringLiteral("Wed 03/15/2023 06:00 AM"));
  EXPECT_EQ(SlotText(rows[0].itemId), po.firstId);
  EXPECT_EQ(rows[0].kind, 1);
  EXPECT_EQ(rows[0].type, 3);
  EXPECT_EQ(rows[1].kind, 7);
  EXPECT_EQ(SlotText(rows[2].date), QStringLiteral("Sun 07/16/2023 06:00 PM"));
  EXPECT_EQ(rows[2].kind, 0);
  // Without an item dialog the attachments are not looked at.
  EXPECT_EQ(rows[2].attachment, 0);
  EXPECT_GE(sink.Pings(), 5);
}

// The dialog's steps are posted: the first row's at once, the rest together as time allows; the
// total goes to Tidemark as well, and no keep-alive does.
TEST_F(FolderListingTest, AnAttachedItemDialogGetsTheProgressAndTidemarkTheCount) {
  RecordingItemDialog dialog;
  session.setItemDialogWindow(&dialog);
  EXPECT_TRUE(List(Path({"Ann Ames", "Mailbox"})));
  session.setItemDialogWindow(nullptr);
  ASSERT_GE(dialog.progress.size(), 2u);
  EXPECT_EQ(dialog.progress[0], std::make_pair(LPN_TOTAL, 5));
  EXPECT_EQ(dialog.progress[1], std::make_pair(LPN_ROW, 1));
  int rowsStepped = 0;
  for (size_t i = 1; i < dialog.progress.size(); ++i) {
    EXPECT_EQ(dialog.progress[i].first, LPN_ROW);
    EXPECT_GE(dialog.progress[i].second, 1);
    rowsStepped += dialog.progress[i].second;
  }
  EXPECT_EQ(rowsStepped, 3);
  EXPECT_EQ(sink.Counts(), std::vector<int>{5});
  EXPECT_EQ(sink.Pings(), 0);
  EXPECT_FALSE(session.listingStopped());
  std::vector<ST_GW_LIST_ROW> rows = sink.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].attachment, 0);
  EXPECT_EQ(rows[2].attachment, 1);
}

TEST_F(FolderListingTest, DatesUpTo1900GiveNoText) {
  EXPECT_TRUE(List(Path({"Ann Ames", "Dates"})));
  QStringList dates;
  for (const ST_GW_LIST_ROW& row : sink.Rows()) dates << SlotText(row.date);
  EXPECT_EQ(dates, (QStringList{"", "", "Tue 01/01/1901 09:05 AM"}));
}

TEST_F(FolderListingTest, AddressBookEntriesAreRowsWithTheirOneBasedIndex) {
  EXPECT_TRUE(List(Path({"Ann Ames", "contacts"})));
  EXPECT_EQ(sink.Counts(), std::vector<int>{3});
  std::vector<ST_GW_LIST_ROW> rows = sink.Rows();
  EXPECT_EQ(Subjects(rows), (QStringList{"Erin Evans", "Nameless", "Finn Ford"}));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(SlotText(rows[i].itemId), QString::number(i + 1));
    EXPECT_EQ(rows[i].kind, 17);
    EXPECT_EQ(rows[i].type, 14);
    EXPECT_EQ(SlotText(rows[i].sender), QString());
    EXPECT_EQ(SlotText(rows[i].date), QString());
  }
}

TEST_F(FolderListingTest, TheTrashIsNamedByItsOwnLevel) {
  for (const QString& path : {TrashPath(" ann ames "), TrashPath("Ann Ames", "Wastebasket")}) {
    SCOPED_TRACE(path.toStdString());
    sink.Clear();
    EXPECT_TRUE(List(path));
    // The exclude flag is not tested for trash messages.
    EXPECT_EQ(Subjects(sink.Rows()), (QStringList{"Deleted", "Deleted hidden"}));
    EXPECT_EQ(sink.Counts(), std::vector<int>{2});
  }
}

TEST_F(FolderListingTest, APathThatNamesNothingIsReportedAsMissingNotEmpty) {
  // A folder level named as the trash is no trash level: the trash is no folder of the tree.
  const QString paths[] = {Path({"Ann Ames", "Nowhere"}), TrashPath(""), TrashPath("Ann Ames") + kFolderPathSeparator + "x",
                           TrashPathLevel(QStringLiteral("Trash")), Path({"Ann Ames", "Trash"}), Path({"Ann Ames", "wastebasket"}),
                           Path({"Ann Ames", "Garbage"}), QString()};
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    sink.Clear();
    EXPECT_FALSE(List(path));
    EXPECT_TRUE(sink.Rows().empty());
    EXPECT_EQ(sink.Counts(), std::vector<int>{kItemCountFolderNotFound});
  }
  // An empty folder announces 0, and was read whole.
  sink.Clear();
  EXPECT_TRUE(List(Path({"Ann Ames", "Unknown"})));
  EXPECT_EQ(sink.Counts(), std::vector<int>{0});
}

TEST_F(FolderListingTest, AStopEndsTheListingAtTheNextMessageAndKeepsItsRows) {
  RecordingItemDialog dialog;
  dialog.onProgress = [this](int code, int) {
    if (code == LPN_ROW) session.setStopFlag(kRunStateStop);
  };
  session.setItemDialogWindow(&dialog);
  EXPECT_TRUE(List(Path({"Ann Ames", "Mailbox"})));
  session.setItemDialogWindow(nullptr);
  EXPECT_EQ(Subjects(sink.Rows()), QStringList{"First"});
  EXPECT_TRUE(session.listingStopped());

  // The next listing starts afresh.
  session.setStopFlag(kRunStateRun);
  sink.Clear();
  EXPECT_TRUE(List(Path({"Ann Ames", "Mailbox"})));
  EXPECT_EQ(sink.Rows().size(), 3u);
  EXPECT_FALSE(session.listingStopped());
}

// A stop that ends the folder's look-up leaves the folder neither listed nor missing.
TEST_F(FolderListingTest, AStopDuringTheLookUpIsAStoppedListingNotAMissingFolder) {
  for (const QString& path : {Path({"Ann Ames", "Mailbox"}), Path({"Ann Ames", "Projects", "Deep"})}) {
    SCOPED_TRACE(path.toStdString());
    sink.Clear();
    session.setStopFlag(kRunStateStop);
    EXPECT_TRUE(List(path));
    EXPECT_TRUE(session.listingStopped());
    EXPECT_TRUE(sink.notes.empty()) << "neither a count nor a row";
    EXPECT_TRUE(session.listedFolder.IsEmpty());
  }
  session.setStopFlag(kRunStateRun);
}

TEST_F(FolderListingTest, EntryRequestsKeepTheListedFolderWhenATransferMovesOn) {
  EXPECT_TRUE(List(Path({"Ann Ames", "Contacts"})));
  QString error;
  EXPECT_TRUE(session.GetAllItemFromFolder(Path({"Ann Ames", "Mailbox"}), error));
  QString listed;
  gw::Guarded([&] { listed = gw::GetText(session.listedFolder, member::folder::kName); });
  EXPECT_EQ(listed, QStringLiteral("Contacts"));
  EXPECT_EQ(CurrentFolderName(), QStringLiteral("Mailbox"));
  // A listing of the trash or of nothing leaves no folder to take entries from.
  EXPECT_TRUE(List(TrashPath("Ann Ames")));
  EXPECT_TRUE(session.listedFolder.IsEmpty());
}

}  // namespace
}  // namespace reader::testing

// RDM_SENDFOLDER's summaries: each announced item is current while Tidemark's nested request
// runs inside the RDN_ITEMINFO, and that request consumes it.
#include "reader/session/gw_calls.h"
#include "reader/session/tests/routines_fixture.h"

namespace reader::testing {
namespace {

class FolderTransferTest : public RoutinesTest {
 protected:
  void SetUp() override {
    RoutinesTest::SetUp();
    LoginAs("ann");
  }
  // The error text is dropped: these tests judge a transfer only by its result and by what reached
  // the sink.
  bool Transfer(const QString& path) {
    QString error;
    return session.GetAllItemFromFolder(path, error);
  }
  // What the nested RDM_GETCURRENTITEM or RDM_GETCURRENTCONTACT takes: the current item's
  // identity, releasing it; nothing when there is none.
  QString ConsumeCurrent(com::DispatchDriver& current, com::DispId identity) {
    QString text;
    // An empty driver means no item is current and yields an empty string, which differs from
    // "(unnamed)", the text for a current item with no text of its own.
    if (current.IsEmpty()) return text;
    gw::Guarded([&] { text = gw::GetText(current, identity); });
    // Releasing after the read empties the driver, so a second call on the same item returns an
    // empty string.
    com::SafeReleaseDispatch(current);
    return text.isEmpty() ? QStringLiteral("(unnamed)") : text;
  }
  // Every announcement gets its nested request, and a second request finds nothing.
  void AnswerEachSummary() {
    // This runs inside each RDN_ITEMINFO, while the announced item is still the session's current
    // one. Types 14 and 16 are read from the current address book entry by display text. Every
    // other type is read from the current message by item id.
    sink.onItemInfo = [this](const QByteArray& payload) {
      ST_GW_ITEM_INFO_MSG info = *ReadPayload<ST_GW_ITEM_INFO_MSG>(payload);
      const bool contact = info.type == 14 || info.type == 16;
      com::DispatchDriver& current = contact ? session.currentAddressBookEntry : session.currentMessage;
      const com::DispId identity = contact ? member::entry::kDisplayText : member::message::kItemId;
      consumed << ConsumeCurrent(current, identity);
      // This second request must find nothing, which shows that the first one consumed the item.
      EXPECT_EQ(ConsumeCurrent(current, identity), QString());
    };
  }
  QStringList consumed;
};

TEST_F(FolderTransferTest, EachSummaryServesItsOwnMessageOnce) {
  const PostOffice& po = Build();
  AnswerEachSummary();
  EXPECT_TRUE(Transfer(Path({"Ann Ames", "Mailbox"})));
  // Mailbox announces a count of 5 but sends only three summaries. Because consumed must equal
  // announced in order, each summary served its own message and no other.
  EXPECT_EQ(sink.Counts(), std::vector<int>{5});
  std::vector<ST_GW_ITEM_INFO_MSG> infos = sink.Infos();
  QStringList announced;
  for (const ST_GW_ITEM_INFO_MSG& info : infos) announced << SlotText(info.itemId);
  EXPECT_EQ(announced, (QStringList{po.firstId, po.appointmentId, po.unflaggedId}));
  EXPECT_EQ(consumed, announced);
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(SlotText(infos[0].subject), QStringLiteral("First"));
  EXPECT_EQ(SlotText(infos[0].className), QStringLiteral("GW.MESSAGE.MAIL"));
  EXPECT_EQ(SlotText(infos[0].sender), QStringLiteral("Ben Bell"));
  EXPECT_DOUBLE_EQ(infos[0].date, 45000.25);
  EXPECT_EQ(infos[0].flag, -1);
  EXPECT_EQ(infos[0].constantField, 1);
  EXPECT_EQ(infos[0].folderType, 1);
  EXPECT_EQ(infos[0].kind, 1);
  EXPECT_EQ(infos[0].type, 3);
  EXPECT_EQ(SlotText(infos[2].className), QStringLiteral("GW.MESSAGE.MAIL"));
  EXPECT_EQ(infos[2].flag, 0);
  EXPECT_EQ(infos[2].kind, 0);
  EXPECT_EQ(infos[2].attachment, 0);
  // Every summary's message was consumed, so nothing stays current after the walk.
  EXPECT_TRUE(session.currentMessage.IsEmpty());
}

TEST_F(FolderTransferTest, AnUnrequestedItemStaysCurrentUntilTheNextReplacesIt) {
  const PostOffice& po = Build();
  // No handler consumes anything here, so each announced message replaces the one before it. The
  // last one, the unflagged message, is still current afterwards.
  EXPECT_TRUE(Transfer(Path({"Ann Ames", "Mailbox"})));
  EXPECT_EQ(sink.Infos().size(), 3u);
  EXPECT_EQ(ConsumeCurrent(session.currentMessage, member::message::kItemId), po.unflaggedId);
}

TEST_F(FolderTransferTest, AStopEndsTheFolderMidWay) {
  // Raising the stop at the first summary ends the walk after one item, yet the transfer still
  // returns true.
  sink.onItemInfo = [this](const QByteArray&) { session.setStopFlag(kRunStateStop); };
  EXPECT_TRUE(Transfer(Path({"Ann Ames", "Mailbox"})));
  EXPECT_EQ(sink.Infos().size(), 1u);
}

// A stop that reaches the folder's look-up, before it or on its way down, is a stopped transfer:
// neither a missing folder nor a folder on the way announced in its place.
TEST_F(FolderTransferTest, AStopDuringTheLookUpAnnouncesNothing) {
  // Each path, one direct and one nested, is stopped in two ways: before the request, or at the
  // first ping of the look-up.
  for (const QString& path : {Path({"Ann Ames", "Mailbox"}), Path({"Ann Ames", "Projects", "Deep"})}) {
    for (const bool beforeTheRequest : {true, false}) {
      SCOPED_TRACE(path.toStdString() + (beforeTheRequest ? " before" : " on the way"));
      sink.Clear();
      if (beforeTheRequest) session.setStopFlag(kRunStateStop);
      sink.onPing = [this] { session.setStopFlag(kRunStateStop); };
      EXPECT_TRUE(Transfer(path));
      // The ping handler and the stop flag are reset so that the next case starts out running.
      sink.onPing = nullptr;
      EXPECT_TRUE(sink.Counts().empty()) << sink.Counts().front();
      EXPECT_TRUE(sink.Infos().empty());
      // A stopped look-up leaves no folder current.
      EXPECT_TRUE(session.currentFolder.IsEmpty());
      session.setStopFlag(kRunStateRun);
    }
  }
}

TEST_F(FolderTransferTest, AddressBookEntriesAreAnnouncedWithoutACount) {
  AnswerEachSummary();
  // Unlike Mailbox, Contacts announces no count. Its three entries carry item ids 1 to 3.
  EXPECT_TRUE(Transfer(Path({"Ann Ames", "Contacts"})));
  EXPECT_TRUE(sink.Counts().empty());
  std::vector<ST_GW_ITEM_INFO_MSG> infos = sink.Infos();
  ASSERT_EQ(infos.size(), 3u);
  // The second entry has no display text, so it is consumed as "(unnamed)" even though its subject
  // reads Nameless.
  EXPECT_EQ(consumed, (QStringList{"Erin Evans", "(unnamed)", "Finn Ford"}));
  for (size_t i = 0; i < infos.size(); ++i) {
    EXPECT_EQ(SlotText(infos[i].itemId), QString::number(i + 1));
    EXPECT_EQ(infos[i].kind, 17);
    EXPECT_EQ(infos[i].type, 14);
    EXPECT_EQ(infos[i].folderType, 14);
    EXPECT_EQ(infos[i].flag, -1);
    EXPECT_EQ(infos[i].date, 0.0);
    EXPECT_EQ(SlotText(infos[i].className), QString());
  }
  EXPECT_EQ(SlotText(infos[1].subject), QStringLiteral("Nameless"));
}

TEST_F(FolderTransferTest, TheTrashIsAnnouncedWholeWithFolderType0) {
  const PostOffice& po = Build();
  AnswerEachSummary();
  // The wrapper consumes each summary first and then raises a stop, which the trash walk does not
  // heed.
  sink.onItemInfo = [this, answer = sink.onItemInfo](const QByteArray& payload) {
    answer(payload);
    session.setStopFlag(kRunStateStop);  // the trash walk does not stop
  };
  EXPECT_TRUE(Transfer(TrashPath("Ann Ames")));
  EXPECT_TRUE(sink.Counts().empty());
  std::vector<ST_GW_ITEM_INFO_MSG> infos = sink.Infos();
  ASSERT_EQ(infos.size(), 1u);  // the excluded trash message is left out here
  EXPECT_EQ(SlotText(infos[0].itemId), po.trashId);
  EXPECT_EQ(infos[0].folderType, 0);
  EXPECT_EQ(infos[0].type, 3);
  EXPECT_EQ(consumed, QStringList{po.trashId});
  // The walk went on past the stop to the excluded message, which stays current.
  EXPECT_FALSE(session.currentMessage.IsEmpty());
}

TEST_F(FolderTransferTest, NothingFoundIsReportedAsMissing) {
  // A path that matches no folder returns false and reports kItemCountFolderNotFound as the only
  // count.
  EXPECT_FALSE(Transfer(Path({"Ann Ames", "Nowhere"})));
  EXPECT_TRUE(sink.Infos().empty());
  EXPECT_EQ(sink.Counts(), std::vector<int>{kItemCountFolderNotFound});
  // A session that never logged in reports the same count for a folder that does exist.
  CQvGWSession loggedOut(logFolder.path());
  loggedOut.setNotificationSink(&sink);
  sink.Clear();
  QString error;
  EXPECT_FALSE(loggedOut.GetAllItemFromFolder(Path({"Ann Ames", "Mailbox"}), error));
  EXPECT_EQ(sink.Counts(), std::vector<int>{kItemCountFolderNotFound});
}

}  // namespace
}  // namespace reader::testing

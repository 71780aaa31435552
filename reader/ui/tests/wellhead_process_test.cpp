/*
 * Runs Wellhead as a separate process and talks to it only through window titles and copy-data
 * messages, using the helpers' Reader, Bridge and Send. WELLHEAD_HOST_PROGRAM answers its login
 * dialog with the word it is given. WELLHEAD_PEER_PROGRAM plays Tidemark's side so that it can be
 * killed. The tests follow Wellhead's title from the rendezvous name to the one a login names,
 * check what Wellhead sends back to the bridge, and check how it ends.
 */
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "model/item/item.h"
#include "model/transfer/item_file_reader.h"
#include "reader/session/reader_messages.h"
#include "reader/ui/tests/process_helpers.h"

namespace reader {
namespace {

using namespace reader::testing;

const QString kRendezvous = QString::fromUtf16(kRendezvousTitle);

TEST(WellheadProcess, TakesTheRendezvousTitleThenTheLoginsTitleAndEndsOnQuit) {
  Reader reader(WELLHEAD_PROGRAM);
  ASSERT_TRUE(reader.window()) << "Wellhead did not take the rendezvous title";

  // A short login payload changes nothing.
  QString newTitle = NewTitle();
  // Cut to 6147 bytes, the login payload is too short to take, so Wellhead keeps the rendezvous
  // title.
  Send(reader.window(), RDM_LOGIN, LoginPayload("", newTitle, "bridge").left(6147));
  EXPECT_TRUE(win::FindWindow(kRendezvous));
  // No caption: only the titles are taken, no dialog opens and the send returns at once.
  Send(reader.window(), RDM_LOGIN, LoginPayload("", newTitle, "bridge"));
  EXPECT_FALSE(win::FindWindow(kRendezvous));
  win::WindowHandle renamed = win::FindWindow(newTitle);
  ASSERT_TRUE(renamed);

  // Short quit and close payloads still quit: they carry nothing.
  Send(renamed, RDM_QUIT, QByteArray());
  ASSERT_TRUE(reader.process().waitForFinished(10000));
  EXPECT_EQ(reader.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(reader.process().exitCode(), 0);
  EXPECT_FALSE(win::FindWindow(newTitle));
}

TEST(WellheadProcess, ACancelledLoginDialogSendsNothing) {
  // The host rejects the login dialog, yet the reader title from the request has already been
  // taken.
  Reader reader(WELLHEAD_HOST_PROGRAM, {"cancel"});
  ASSERT_TRUE(reader.window());
  Bridge bridge;
  QString readerTitle = NewTitle();
  Send(reader.window(), RDM_LOGIN, LoginPayload("Tidemark test", readerTitle, bridge.window.title()));
  EXPECT_TRUE(bridge.received.isEmpty());
  EXPECT_TRUE(win::FindWindow(readerTitle));
}

TEST(WellheadProcess, AConfirmedLoginResetsTheTreeAndSendsTheFolders) {
  Reader reader(WELLHEAD_HOST_PROGRAM, {"ok"});
  ASSERT_TRUE(reader.window());
  Bridge bridge;
  QString readerTitle = NewTitle();
  Send(reader.window(), RDM_LOGIN, LoginPayload("Tidemark test", readerTitle, bridge.window.title()));
  // The fake session's tree is one reset record followed by two folder records.
  ASSERT_EQ(bridge.Codes(), QList<int>({RDN_TREERESET, RDN_ADDFOLDER, RDN_ADDFOLDER}));

  std::optional<ST_GW_FOLDER_MSG> reset = ReadPayload<ST_GW_FOLDER_MSG>(bridge.received[0].second);
  ASSERT_TRUE(reset);
  EXPECT_EQ(bridge.received[0].second.size(), 2068);
  EXPECT_EQ(SlotText(reset->name), "");
  EXPECT_EQ(reset->parentId, 10);
  EXPECT_EQ(reset->ownId, 0);
  std::optional<ST_GW_FOLDER_MSG> root = ReadPayload<ST_GW_FOLDER_MSG>(bridge.received[1].second);
  ASSERT_TRUE(root);
  EXPECT_EQ(SlotText(root->name), "Mailbox");
  EXPECT_EQ(root->ownId, 1795);
  EXPECT_EQ(root->accountId, 1795);
}

TEST(WellheadProcess, AFolderTransferServesItsItemsInsideTheirAnnouncementsAndStops) {
  Reader reader(WELLHEAD_HOST_PROGRAM, {"ok"});
  ASSERT_TRUE(reader.window());
  Bridge bridge;
  QString readerTitle = NewTitle();
  Send(reader.window(), RDM_LOGIN, LoginPayload("Tidemark test", readerTitle, bridge.window.title()));
  win::WindowHandle wellhead = win::FindWindow(readerTitle);
  ASSERT_TRUE(wellhead);
  bridge.received.clear();

  QTemporaryDir files;
  QString firstItem = files.filePath("first.dat");
  int announced = 0;
  // Runs inside the RDM_SENDFOLDER send, so requests sent from here reach Wellhead while it is
  // still announcing. The first item is fetched during its own announcement. After the second come
  // a short run state, then a pause, then a stop.
  bridge.onNotification = [&](int code, const QByteArray&) {
    if (code != RDN_ITEMINFO) return;
    ++announced;
    if (announced == 1) Send(wellhead, RDM_GETCURRENTITEM, PathPayload(firstItem));
    if (announced == 2) {
      Send(wellhead, RDM_SETRUNSTATE, RunState(1).left(3));  // short: ignored
      Send(wellhead, RDM_SETRUNSTATE, RunState(2));          // paused: goes on
      Send(wellhead, RDM_SETRUNSTATE, RunState(1));          // stop: the loop ends at its next test
    }
  };
  Send(wellhead, RDM_SENDFOLDER, PathPayload("Mailbox<<GWTAG>>Inbox"));
  // The count says three items, but the stop sent during the second announcement ends the loop
  // before a third.
  EXPECT_EQ(bridge.Codes(), QList<int>({RDN_ITEMCOUNT, RDN_ITEMINFO, RDN_ITEMINFO}));
  ASSERT_EQ(bridge.received.size(), 3);
  // The count is a four-byte int32 with its low byte first, here 3.
  EXPECT_EQ(bridge.received[0].second, QByteArray("\3\0\0\0", 4));
  std::optional<ST_GW_ITEM_INFO_MSG> info = ReadPayload<ST_GW_ITEM_INFO_MSG>(bridge.received[2].second);
  ASSERT_TRUE(info);
  EXPECT_EQ(bridge.received[2].second.size(), 8224);
  EXPECT_EQ(SlotText(info->itemId), "item2");
  // The fake session's announcement carries the folder path as its subject.
  EXPECT_EQ(SlotText(info->subject), "Mailbox<<GWTAG>>Inbox");
  EXPECT_EQ(info->constantField, 1);
  EXPECT_EQ(info->type, 3);

  // The item fetched inside its announcement; the last one announced is still current, once.
  QString secondItem = files.filePath("second.dat"), again = files.filePath("again.dat");
  // The transfer has ended, but item2 is still current. The first fetch writes it; the second
  // finds no current item and writes the error form.
  Send(wellhead, RDM_GETCURRENTITEM, PathPayload(secondItem));
  Send(wellhead, RDM_GETCURRENTITEM, PathPayload(again));
  struct {
    QString path;
    bool read;
    QString text;
  } expected[] = {{firstItem, true, "item1"},
                  {secondItem, true, "item2"},
                  {again, false, "The GroupWise item could not be read."}};
  for (const auto& e : expected) {
    CQvGWItem item;
    QString errorText;
    EXPECT_EQ(ReadItemFile(&item, e.path, errorText), e.read) << e.path.toStdString();
    // A read item is checked by its sender name, which holds the item id in the fake. A failed one
    // is checked by its error text.
    EXPECT_EQ(e.read ? item.senderName : errorText, e.text);
  }
}

// Tidemark killed, idle or while Wellhead's login dialog waits for the user: nobody will ask
// Wellhead to quit, so it ends by itself, and the next Wellhead starts as the first did.
TEST(WellheadProcess, EndsSoonAfterTheProcessItServesWasKilled) {
  struct Case {
    const char* name;
    QString caption;
  } cases[] = {{"titles only", ""}, {"login dialog open", "Tidemark test"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(WELLHEAD_PROGRAM);
    ASSERT_TRUE(reader.window());
    const QString readerTitle = NewTitle();
    QProcess tidemark;
    tidemark.setProcessChannelMode(QProcess::ForwardedChannels);
    // The peer hands over a login with these titles. An empty caption takes only the titles; a
    // caption opens the login dialog.
    tidemark.start(WELLHEAD_PEER_PROGRAM, {readerTitle, c.caption});
    // The reader title appearing shows that the peer's login request has been taken.
    ASSERT_TRUE(WaitForWindow(readerTitle));
    // The login dialog is open by now, or opens while the kill is noticed.
    QThread::msleep(200);
    tidemark.kill();
    tidemark.waitForFinished(10000);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(reader.process().waitForFinished(15000)) << "Wellhead still runs after " << clock.elapsed() << " ms";
    // The wait allows up to 15 seconds so that a slow end fails showing its time, but the end must
    // come within 5 seconds.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(reader.process().exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(win::FindWindow(readerTitle));
  }
  // A fresh Wellhead must get the rendezvous title again, so the ended Wellhead must have given it
  // up.
  Reader next(WELLHEAD_PROGRAM);
  EXPECT_TRUE(next.window());
}

}  // namespace
}  // namespace reader

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

#include "model/item/item_info.h"
#include "platform/win/window.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// The bridge window's side: every notification it took.
struct Bridge {
  explicit Bridge(const QString& title = QUuid::createUuid().toString()) : window(title) {
    window.setCopyDataHandler([this](quintptr wParam, const win::CopyDataStruct& data) -> qintptr {
      EXPECT_EQ(wParam, data.dwData);
      received.append({static_cast<int>(data.dwData), QByteArray(static_cast<const char*>(data.lpData), data.cbData)});
      return 0;
    });
  }
  win::Window window;
  QList<std::pair<int, QByteArray>> received;
};

class Dialog : public ItemDialogWindow {
 public:
  void PostListProgress(int code, int value) override {
    calls.append(QStringLiteral("progress %1 %2").arg(code).arg(value));
  }
  QStringList calls;
};

class SendersTest : public ::testing::Test {
 protected:
  // The log is switched on when the session is made, so the markers come first.
  static QString WithLogMarkers(const QTemporaryDir& folder) {
    for (const char* marker : {CQvLogFile::kLogMarker, CQvLogFile::kStartMarker}) {
      QFile file(folder.path() + '/' + marker);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    return folder.path();
  }
  QTemporaryDir dir;
  CQvGWSession session{WithLogMarkers(dir)};
  Bridge bridge;
};

TEST_F(SendersTest, NotificationsGoToTheBridgeByTitleOnlyWhileItHasOne) {
  // No title yet: an empty title never names a window, and nothing is sent.
  EXPECT_FALSE(session.FindGuiWindow());
  session.SendItemCount(5);

  session.setGuiWindowTitle(bridge.window.title());
  session.SendItemCount(5);
  session.PingGui();
  EXPECT_TRUE(session.guiWindow());

  Dialog dialog;
  session.setItemDialogWindow(&dialog);
  session.PingGui();  // neither to Tidemark nor to the dialog, whose own loop shows Wellhead alive
  session.setItemDialogWindow(nullptr);

  session.setGuiWindowTitle("a title no window has");
  session.PingGui();
  EXPECT_FALSE(session.guiWindow());

  ASSERT_EQ(bridge.received.size(), 2);
  EXPECT_EQ(bridge.received[0], std::make_pair(RDN_ITEMCOUNT, QByteArray("\5\0\0\0", 4)));
  EXPECT_EQ(bridge.received[1], std::make_pair(RDN_PING, QByteArray(4, '\0')));
  EXPECT_TRUE(dialog.calls.isEmpty());
}

TEST_F(SendersTest, NotificationsReachTheBridgeThatHasTheTitleNowWhenTheOneFoundBeforeWent) {
  const QString title = QUuid::createUuid().toString();
  auto first = std::make_unique<Bridge>(title);
  session.setGuiWindowTitle(title);
  session.SendItemCount(1);
  ASSERT_EQ(first->received.size(), 1);

  // Gone and replaced under the same title between two sends: the next one reaches the new one.
  first.reset();
  auto second = std::make_unique<Bridge>(title);
  session.SendItemCount(2);
  ASSERT_EQ(second->received.size(), 1);
  EXPECT_EQ(second->received[0], std::make_pair(RDN_ITEMCOUNT, QByteArray("\2\0\0\0", 4)));

  // Gone for good: dropped, and nothing is remembered.
  second.reset();
  session.PingGui();
  EXPECT_FALSE(session.guiWindow());

  // Back again later.
  Bridge third(title);
  session.PingGui();
  EXPECT_EQ(third.received, (QList<std::pair<int, QByteArray>>{{RDN_PING, QByteArray(4, '\0')}}));

  // Another title: the window remembered for the old one no longer takes them.
  session.setGuiWindowTitle(bridge.window.title());
  session.SendItemCount(3);
  EXPECT_EQ(third.received.size(), 1);
  ASSERT_EQ(bridge.received.size(), 1);
  EXPECT_EQ(bridge.received[0].first, RDN_ITEMCOUNT);
}

TEST_F(SendersTest, ItemInfoTravelsInItsFixedForm) {
  session.setGuiWindowTitle(bridge.window.title());
  ST_GW_ITEM_INFO record;
  record.itemId = "4F2A.POA.1";
  record.subject = QString(5000, u's');
  record.className = "GW.MESSAGE.MAIL";
  record.sender = QString::fromUtf16(u"J\u00f6rg");
  record.date = 45000.5;
  record.flag = 0;
  record.attachmentFlag = 1;
  record.folderType = 9;
  record.kind = 2;
  record.type = 3;
  session.SendItemInfo(record);

  ASSERT_EQ(bridge.received.size(), 1);
  EXPECT_EQ(bridge.received[0].first, RDN_ITEMINFO);
  std::optional<ST_GW_ITEM_INFO_MSG> info = ReadPayload<ST_GW_ITEM_INFO_MSG>(bridge.received[0].second);
  ASSERT_TRUE(info);
  EXPECT_EQ(bridge.received[0].second.size(), 8224);
  EXPECT_EQ(SlotText(info->itemId), "4F2A.POA.1");
  EXPECT_EQ(SlotText(info->subject), QString(1022, u's'));
  EXPECT_EQ(SlotText(info->className), "GW.MESSAGE.MAIL");
  EXPECT_EQ(SlotText(info->sender), record.sender);
  EXPECT_EQ(info->date, 45000.5);
  EXPECT_EQ(info->flag, 0);
  EXPECT_EQ(info->attachment, 1);
  EXPECT_EQ(info->constantField, 1);
  EXPECT_EQ(info->folderType, 9);
  EXPECT_EQ(info->kind, 2);
  EXPECT_EQ(info->type, 3);

  // Each of the four strings logged its way through the slot writer.
  QStringList logs = QDir(dir.path()).entryList({"*_*.txt"}, QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  QFile log(dir.path() + '/' + logs.first());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(), QByteArray("\r\n\rStart String To CHAR\r\n\rEnd String To CHAR").repeated(4));
}

}  // namespace
}  // namespace reader

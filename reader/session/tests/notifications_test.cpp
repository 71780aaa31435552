// Notifications without a capturing sink go to the bridge window through the window layer.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/win/window.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// The session has a bridge title but no notification sink, so each send looks for a window by that
// title. The first send happens before any such window exists.
TEST(Notifications, ReachTheBridgeByItsTitleOrAreDropped) {
  QTemporaryDir logFolder;
  CQvGWSession session(logFolder.path());
  session.setGuiWindowTitle(QStringLiteral("routines-bridge-title"));
  // No bridge window: dropped without a trace.
  session.SendItemCount(4);

  // Each copy-data message's dwData code and a copy of its payload bytes, in arrival order.
  std::vector<std::pair<quint64, QByteArray>> received;
  win::Window bridge(QStringLiteral("routines-bridge-title"));
  // The test expects the message's wParam to carry the same code as dwData.
  bridge.setCopyDataHandler([&](quintptr wParam, const win::CopyDataStruct& data) -> qintptr {
    EXPECT_EQ(wParam, data.dwData);
    received.emplace_back(data.dwData, QByteArray(static_cast<const char*>(data.lpData), data.cbData));
    return 0;
  });
  session.SendItemCount(7);
  session.PingGui();
  ST_GW_ITEM_INFO record;
  record.itemId = QStringLiteral("ID1");
  record.date = 45000.5;
  session.SendItemInfo(record);

  // Three, not four: the count of 4 sent before the window existed is not delivered later.
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].first, quint64(RDN_ITEMCOUNT));
  EXPECT_EQ(received[0].second, PayloadBytes(int32_t{7}));
  EXPECT_EQ(received[1].first, quint64(RDN_PING));
  EXPECT_EQ(received[1].second, PayloadBytes(int32_t{0}));
  EXPECT_EQ(received[2].first, quint64(RDN_ITEMINFO));
  std::optional<ST_GW_ITEM_INFO_MSG> info = ReadPayload<ST_GW_ITEM_INFO_MSG>(received[2].second);
  ASSERT_TRUE(info);
  // 8224 bytes is four string slots, 8192 bytes in all, followed by the numeric fields.
  EXPECT_EQ(received[2].second.size(), 8224);
  EXPECT_EQ(SlotText(info->itemId), QStringLiteral("ID1"));
  EXPECT_EQ(info->date, 45000.5);
  // A record whose flag was left unset arrives with flag -1, and fixedOne is 1.
  EXPECT_EQ(info->flag, -1);
  EXPECT_EQ(info->fixedOne, 1);
}

}  // namespace
}  // namespace reader

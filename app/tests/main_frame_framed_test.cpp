// The main window on a 1024x768 screen with a window manager: its frame, title bar and borders
// included, stays within the screen's room once the manager has framed and placed it.
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "app/frame/main_frame.h"
#include "app/tests/tidemark_fixture.h"
#include "platform/ui/window_frame.h"

namespace {

class MainFrameOnAFramedScreenTest : public TidemarkFixture {};

TEST_F(MainFrameOnAFramedScreenTest, ItsFrameOpensWithinTheScreen) {
  CMainFrame& frame = Start();
  const QRect room = frame.screen()->availableGeometry();
  ASSERT_EQ(room.size(), QSize(1024, 768));
  const auto placed = [&] {
    const QRect drawn = ui::WindowFrame(frame);
    return drawn != frame.geometry() && room.contains(drawn);
  };
  const bool within = QTest::qWaitFor(placed, 5000);
  const QRect drawn = ui::WindowFrame(frame);
  EXPECT_TRUE(within) << drawn.width() << "x" << drawn.height() << " at " << drawn.x() << "," << drawn.y();
}

}  // namespace

/*
 * Checks two pure placement functions against one fixed room. FrameWithin moves a frame in from
 * the edges it crosses and cuts it to the room. FrameCentredOver centres a size over an owner,
 * then keeps the result in the room.
 */
#include "platform/ui/window_placement.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// A 1280 x 800 screen whose top 30 pixels are a panel.
const QRect kRoom(0, 30, 1280, 770);

// Past the right edge: 900+600=1500 is beyond 1280, so x becomes 1280-600=680.
TEST(WindowPlacement, AFrameIsMovedInFromTheEdgesItCrossesAndCutToTheRoom) {
  const struct {
    const char* name;
    QRect frame;
    QRect placed;
  } cases[] = {
      {"inside", {100, 100, 600, 400}, {100, 100, 600, 400}},
      {"past the right edge", {900, 100, 600, 400}, {680, 100, 600, 400}},
      {"past the left and the bottom", {-50, 600, 600, 400}, {0, 400, 600, 400}},
      {"under the panel", {100, 0, 600, 400}, {100, 30, 600, 400}},
      {"wider than the room", {300, 100, 1500, 400}, {0, 100, 1280, 400}},
      {"larger than the room both ways", {-10, -10, 2000, 1000}, {0, 30, 1280, 770}},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameWithin(c.frame, kRoom), c.placed) << c.name;
  // An empty room leaves the frame as it was.
  EXPECT_EQ(FrameWithin({900, 100, 600, 400}, QRect()), QRect(900, 100, 600, 400)) << "no room known";
}

// At the right edge the owner's centre is 900+190=1090, giving x=790, and 790+600 is beyond 1280,
// so x becomes 680. y is 250-100=150.
TEST(WindowPlacement, AFrameOpensCentredOverItsOwnerAsFarAsTheRoomAllows) {
  const struct {
    const char* name;
    QRect owner;
    QSize size;
    QRect placed;
  } cases[] = {
      {"over the owner", {100, 100, 800, 600}, {400, 200}, {300, 300, 400, 200}},
      {"owner at the right edge", {900, 100, 380, 300}, {600, 200}, {680, 150, 600, 200}},
      {"owner partly off the screen", {-300, 500, 400, 400}, {300, 300}, {0, 500, 300, 300}},
      {"wider than the screen", {0, 30, 1280, 770}, {1400, 300}, {0, 265, 1280, 300}},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameCentredOver(c.owner, c.size, kRoom), c.placed) << c.name;
}

}  // namespace
}  // namespace ui

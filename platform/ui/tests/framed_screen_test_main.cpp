// Widget tests on a 1024x768 screen with a window manager, as a user's desktop has them: the
// window manager draws the windows' frames, places them and answers their moves and resizes in
// its own time, so the tests wait for the state they check.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

#include "platform/ui/testing/framed_screen.h"

int main(int argc, char** argv) {
  // Listing the tests needs no screen.
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  std::optional<ui::testing::FramedScreen> screen;
  if (!listing) {
    screen.emplace(QSize(1024, 768));
    if (!screen->error().isEmpty()) {
      std::fprintf(stderr, "no framed screen: %s\n", qPrintable(screen->error()));
      return 1;
    }
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

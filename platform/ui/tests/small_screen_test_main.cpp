// Widget tests on a screen of 1024x768, the smallest the programs' windows are made for: the
// offscreen platform is given a screen of that size before the application starts.
#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QTemporaryFile screens;
  if (!screens.open()) return 1;
  // Frames around the windows, as a window system draws them.
  screens.write(R"({"windowFrameMargins": true,
                    "screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  screens.flush();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

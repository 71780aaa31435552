// A screen of its own for a widget test program, as a user's desktop has it: an X server (Xvfb)
// of the given size, and a window manager (openbox) that frames and places the windows. Started
// before the program's QApplication, which then runs on it; both end with the program.
#pragma once

#include <sys/types.h>

#include <QSize>
#include <QString>

namespace ui::testing {

class FramedScreen {
 public:
  // Starts both and waits until the window manager manages the screen; error() says what failed.
  explicit FramedScreen(QSize size);
  ~FramedScreen();
  FramedScreen(const FramedScreen&) = delete;
  FramedScreen& operator=(const FramedScreen&) = delete;

  // Empty once the screen runs, with DISPLAY and QT_QPA_PLATFORM set for it.
  QString error() const { return error_; }

 private:
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  QString folder_;
  QString error_;
};

}  // namespace ui::testing

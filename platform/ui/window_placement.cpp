#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui {
namespace {

// Resizes and moves the window so that its frame becomes `placed`; the frame's decorations keep
// their size.
void SetFrame(QWidget& window, const QRect& frame, const QRect& placed) {
  if (placed.size() != frame.size()) window.resize(window.size() - (frame.size() - placed.size()));
  if (placed.topLeft() != frame.topLeft()) window.move(placed.topLeft());
}

QPointer<QWidget>& MainWindow() {
  static QPointer<QWidget> window;
  return window;
}

class OnScreenKeeper : public QObject {
 public:
  explicit OnScreenKeeper(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("OnScreenKeeper"));
    window.installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // A window that is not shown yet is placed when it opens.
    if (event->type() == QEvent::Resize && window_.isVisible()) MoveWithinScreen(window_);
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

QRect FrameWithin(QRect frame, const QRect& room) {
  if (room.isEmpty()) return frame;
  frame.setWidth(std::min(frame.width(), room.width()));
  frame.setHeight(std::min(frame.height(), room.height()));
  if (frame.right() > room.right()) frame.moveRight(room.right());
  if (frame.left() < room.left()) frame.moveLeft(room.left());
  if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
  if (frame.top() < room.top()) frame.moveTop(room.top());
  return frame;
}

QRect FrameCentredOver(const QRect& owner, const QSize& size, const QRect& room) {
  QRect frame(QPoint(0, 0), size);
  frame.moveCenter(owner.center());
  return FrameWithin(frame, room);
}

void SetMainWindow(QWidget* window) { MainWindow() = window; }

QWidget* WindowInUse() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  QWidget* main = MainWindow();
  return main && main->isVisible() ? main : nullptr;
}

void CentreOver(QWidget& window, const QWidget* owner) {
  const QWidget* ownerWindow = owner ? owner->window() : nullptr;
  // A window that is not shown (Wellhead's hidden main dialog, say) is nowhere to open over.
  if (ownerWindow && (!ownerWindow->isVisible() || ownerWindow == &window)) ownerWindow = nullptr;
  const QScreen* screen = ownerWindow ? ownerWindow->screen() : window.screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  SetFrame(window, frame, FrameCentredOver(ownerWindow ? ownerWindow->frameGeometry() : room, frame.size(), room));
}

void MoveWithinScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect frame = window.frameGeometry();
  SetFrame(window, frame, FrameWithin(frame, screen->availableGeometry()));
}

void KeepOnScreen(QWidget& window) {
  if (window.findChild<OnScreenKeeper*>(QStringLiteral("OnScreenKeeper"), Qt::FindDirectChildrenOnly)) return;
  new OnScreenKeeper(window);
}

}  // namespace ui

#include "platform/ui/window_placement.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/ui/window_frame.h"

namespace ui {
namespace {

QPointer<QWidget>& MainWindow() {
  static QPointer<QWidget> window;
  return window;
}

// Under a window manager the window's frame is known only once the manager has framed the window
// (it then sets a property on the window), and the manager places and moves the window in its own
// time: the keeper looks again at each of these, not only when the program resizes the window.
class OnScreenKeeper : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit OnScreenKeeper(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("OnScreenKeeper"));
    window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // A window that is not shown yet is placed when it opens.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) Keep();
    return false;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    // Looked at once Qt has taken the change in.
    if (IsWindowPropertyNotice(window_, eventType, message))
      QMetaObject::invokeMethod(this, [this] { Keep(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  void Keep() {
    const QScreen* screen = window_.screen();
    if (window_.isVisible() && screen && !screen->availableGeometry().contains(WindowFrame(window_)))
      MoveWithinScreen(window_);
  }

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
  SetWindowFrame(window, FrameCentredOver(ownerWindow ? WindowFrame(*ownerWindow) : room, WindowFrame(window).size(), room));
}

void MoveWithinScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  SetWindowFrame(window, FrameWithin(WindowFrame(window), screen->availableGeometry()));
}

void KeepOnScreen(QWidget& window) {
  if (window.findChild<OnScreenKeeper*>(QStringLiteral("OnScreenKeeper"), Qt::FindDirectChildrenOnly)) return;
  new OnScreenKeeper(window);
}

}  // namespace ui

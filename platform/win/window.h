// Titled windows that other threads and other processes of the same user can find by title and
// send messages to. A window belongs to the thread that created it: every message addressed to it
// is handled on that thread (see messages.h and README.md).
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace win {

namespace detail {
struct WindowCore;
struct RemoteWindow;
}

// The copied data of a WM_COPYDATA send. lpData is null when the sender attached no payload;
// otherwise it points at exactly cbData bytes, valid only while the handler runs.
struct CopyDataStruct {
  quint64 dwData = 0;
  quint32 cbData = 0;
  const void* lpData = nullptr;
};

// Handlers run on the window's owner thread; their result is the sender's result.
using CopyDataHandler = std::function<qintptr(quintptr wParam, const CopyDataStruct& data)>;
using MessageHandler = std::function<qintptr(quint32 message, quintptr wParam, qintptr lParam)>;

// Refers to a window of this or of another process, like a window handle: it stays valid when the
// window is renamed and turns dead (every send gives 0) when the window goes away. A default
// handle refers to no window.
class WindowHandle {
 public:
  WindowHandle() = default;
  bool isNull() const { return !local_ && !remote_; }
  explicit operator bool() const { return !isNull(); }
  bool isLocal() const { return local_ != nullptr; }

 private:
  friend class Window;
  friend struct HandleAccess;
  std::shared_ptr<detail::WindowCore> local_;
  std::shared_ptr<const detail::RemoteWindow> remote_;
};

class Window {
 public:
  // The calling thread becomes the owner. A non-empty title is published at once.
  explicit Window(const QString& title = QString());
  // Must run on the owner thread. Sends still waiting for this window get 0.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  QString title() const;
  WindowHandle handle() const;
  void setCopyDataHandler(CopyDataHandler handler);
  void setMessageHandler(MessageHandler handler);
  // The id of the native top-level window this window stands for (QWidget::winId), so that
  // another process can make its dialogs transient for it; 0 when there is none.
  void setNativeWindowId(quint64 id);

 private:
  std::shared_ptr<detail::WindowCore> core_;
};

// A window of this process or of another process of the same user whose title is exactly the
// given one; a null handle when there is none. An empty title never matches.
WindowHandle FindWindow(const QString& title);

// Renames a window of this process at once: from now on only the new title finds it. False for a
// null handle, a window of another process or a window that is gone.
bool SetWindowText(const WindowHandle& window, const QString& title);

// The native window id the window published (Window::setNativeWindowId); 0 when it published none,
// is gone, or its owner thread cannot be reached.
quint64 NativeWindowId(const WindowHandle& window);

}  // namespace win

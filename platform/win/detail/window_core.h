// The shared state of one window: what its Window object, the handles that refer to it and its
// owner thread's queues hold on to.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/win/window.h"

namespace win::detail {

class ThreadContext;

struct WindowCore {
  WindowCore(quint64 serialNumber, std::shared_ptr<ThreadContext> ownerThread)
      : serial(serialNumber), owner(std::move(ownerThread)) {}

  // Run on the owner thread; 0 once the window is gone or without a handler.
  qintptr deliverCopyData(quintptr wParam, const CopyDataStruct& data) const;
  qintptr deliverMessage(quint32 message, quintptr wParam, qintptr lParam) const;
  QString currentTitle() const;

  const quint64 serial;
  const std::shared_ptr<ThreadContext> owner;
  std::atomic<bool> alive{true};
  std::atomic<quint64> nativeId{0};

  mutable std::mutex mutex;  // guards the members below
  QString title;
  QByteArray socketPath;  // empty while the window is not published
  CopyDataHandler onCopyData;
  MessageHandler onMessage;
};

}  // namespace win::detail

namespace win {

// Lets the layer's own code build and open handles.
struct HandleAccess {
  static WindowHandle Local(std::shared_ptr<detail::WindowCore> core) {
    WindowHandle handle;
    handle.local_ = std::move(core);
    return handle;
  }
  static WindowHandle Remote(detail::RemoteWindow window);
  static const std::shared_ptr<detail::WindowCore>& LocalOf(const WindowHandle& handle) { return handle.local_; }
  static const std::shared_ptr<const detail::RemoteWindow>& RemoteOf(const WindowHandle& handle) {
    return handle.remote_;
  }
};

}  // namespace win

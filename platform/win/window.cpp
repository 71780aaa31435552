/*
 * Creates the process's windows and finds them by title. A Window makes a shared WindowCore and
 * listens on a socket in the rendezvous folder, named from its title and serial. It then attaches
 * the core and listener to the creating thread's context and enters the core in a process-wide
 * registry of weak pointers. FindWindow searches that registry first and asks the thread context
 * for another process's window only when nothing local matches. Titles and handlers live in the
 * core under its mutex. Destruction clears them and unlinks the socket, so any handle that
 * outlives the window gets 0 from deliveries.
 */
#include "platform/win/window.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/win/detail/rendezvous.h"
#include "platform/win/detail/thread_context.h"
#include "platform/win/detail/window_core.h"
#include "platform/win/detail/wire.h"

namespace win {
namespace {

using detail::ThreadContext;
using detail::WindowCore;

// Every window of this process, for lookups by title within the process.
struct Registry {
  std::mutex mutex;
  // These are weak pointers, so the registry never keeps a window alive; expired entries are
  // dropped whenever any window is destroyed.
  std::vector<std::weak_ptr<WindowCore>> windows;
  // Serials start at 1 and are only incremented under the mutex, so each window in the process
  // gets a distinct one, which also goes into its socket name.
  quint64 nextSerial = 1;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every thread's clean-up
  return *registry;
}

// Gives the window a new title and moves its socket to the matching name; core.mutex is held.
void Retitle(WindowCore& core, const QString& title) {
  core.title = title;
  // A window whose socket could not be made keeps its title for lookups within the process only.
  if (core.socketPath.isEmpty()) return;
  // Beside the socket's old name, wherever the rendezvous folder is now.
  const QByteArray folder = core.socketPath.left(core.socketPath.lastIndexOf('/'));
  QByteArray path = folder + '/' + detail::SocketName(title, core.serial);
  if (path == core.socketPath) return;
  // If the rename fails, socketPath keeps the old name, so the socket stays reachable under the
  // old title while title already holds the new one.
  if (::rename(core.socketPath.constData(), path.constData()) == 0)
    core.socketPath = path;
  else
    qWarning("Window cannot be renamed for other processes: %s", std::strerror(errno));
}

}  // namespace

WindowHandle HandleAccess::Remote(detail::RemoteWindow window) {
  WindowHandle handle;
  handle.remote_ = std::make_shared<const detail::RemoteWindow>(std::move(window));
  return handle;
}

namespace detail {

qintptr WindowCore::deliverCopyData(quintptr wParam, const CopyDataStruct& data) const {
  CopyDataHandler handler;
  {
    std::lock_guard lock(mutex);
    handler = onCopyData;  // a copy: the handler may replace itself or end the window
  }
  // alive is read after the handler is copied, so a window ended meanwhile answers 0, as does a
  // window with no handler.
  if (!alive || !handler) return 0;
  return handler(wParam, data);
}

qintptr WindowCore::deliverMessage(quint32 message, quintptr wParam, qintptr lParam) const {
  MessageHandler handler;
  {
    std::lock_guard lock(mutex);
    handler = onMessage;
  }
  if (!alive || !handler) return 0;
  return handler(message, wParam, lParam);
}

QString WindowCore::currentTitle() const {
  std::lock_guard lock(mutex);
  return title;
}

}  // namespace detail

Window::Window(const QString& title) {
  std::shared_ptr<ThreadContext> context = ThreadContext::Current();
  Registry& registry = TheRegistry();
  quint64 serial;
  {
    std::lock_guard lock(registry.mutex);
    serial = registry.nextSerial++;
  }
  // The core holds the creating thread's context as its owner, and the destructor checks against
  // that owner.
  core_ = std::make_shared<WindowCore>(serial, context);

  // The socket listens under an untitled name first, so that the title is published only once
  // connections can be taken.
  int listener = -1;
  // An empty folder leaves the window without a socket, so it can then be found only from within
  // the process.
  QByteArray folder = detail::RendezvousFolder();
  if (!folder.isEmpty()) {
    QByteArray path = folder + '/' + detail::SocketName(QString(), serial);
    listener = detail::ListenAt(path);
    // socketPath is set only when listening succeeded, so Retitle below either moves a listening
    // socket to its titled name or changes the title alone.
    if (listener >= 0) core_->socketPath = path;
  }
  {
    std::lock_guard lock(core_->mutex);
    Retitle(*core_, title);
  }
  context->bindToQtEventLoop();
  // The creating thread's context takes the core and listener; detachWindow in the destructor runs
  // only on that same thread.
  context->attachWindow(core_, listener);
  std::lock_guard lock(registry.mutex);
  // The window is registered last, so lookups in the process find it only once its socket, title
  // and context are all in place.
  registry.windows.push_back(core_);
}

Window::~Window() {
  // alive is cleared first, so deliveries and lookups already under way treat the window as gone
  // before its handlers are cleared.
  core_->alive = false;
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->socketPath.isEmpty()) ::unlink(core_->socketPath.constData());
    core_->socketPath.clear();
    core_->onCopyData = nullptr;
    core_->onMessage = nullptr;
  }
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Expired entries are pruned along with this window's own entry.
    std::erase_if(registry.windows, [&](const std::weak_ptr<WindowCore>& w) {
      auto window = w.lock();
      return !window || window == core_;
    });
  }
  if (core_->owner->isCurrentThread())
    core_->owner->detachWindow(core_);
  else
    qWarning("A window was destroyed outside its owner thread; its sockets stay open until that thread ends");
}

QString Window::title() const { return core_->currentTitle(); }

WindowHandle Window::handle() const { return HandleAccess::Local(core_); }

void Window::setCopyDataHandler(CopyDataHandler handler) {
  std::lock_guard lock(core_->mutex);
  core_->onCopyData = std::move(handler);
}

void Window::setMessageHandler(MessageHandler handler) {
  std::lock_guard lock(core_->mutex);
  core_->onMessage = std::move(handler);
}

void Window::setNativeWindowId(quint64 id) { core_->nativeId = id; }

WindowHandle FindWindow(const QString& title) {
  // Empty titles are never found, not even for untitled windows.
  if (title.isEmpty()) return {};
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& weak : registry.windows) {
      std::shared_ptr<WindowCore> window = weak.lock();
      // A live local window wins over a remote one with the same title; the thread context is
      // asked only when nothing local matches.
      if (window && window->alive && window->currentTitle() == title) return HandleAccess::Local(window);
    }
  }
  std::optional<detail::RemoteWindow> remote = ThreadContext::Current()->findRemote(title);
  return remote ? HandleAccess::Remote(std::move(*remote)) : WindowHandle();
}

bool SetWindowText(const WindowHandle& window, const QString& title) {
  // Only a live local window can be renamed; a remote or empty handle gives false.
  const std::shared_ptr<WindowCore>& core = HandleAccess::LocalOf(window);
  if (!core || !core->alive) return false;
  std::lock_guard lock(core->mutex);
  Retitle(*core, title);
  return true;
}

quint64 NativeWindowId(const WindowHandle& window) {
  if (const auto& core = HandleAccess::LocalOf(window)) return core->alive ? core->nativeId.load() : 0;
  const auto& remote = HandleAccess::RemoteOf(window);
  if (!remote) return 0;
  detail::RequestHeader header;
  header.kind = detail::RequestKind::NativeWindowId;
  // A remote window is asked over its socket, and a request that gets no value gives 0.
  return static_cast<quint64>(ThreadContext::Current()->sendRemote(*remote, header, nullptr).value_or(0));
}

}  // namespace win

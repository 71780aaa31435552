/*
 * Routes sends and posts to a window through its handle. A handle of this process reaches the
 * window's WindowCore: if its owner thread is the caller, the handler runs at once; otherwise the
 * send goes into the owner's queue while the caller waits. A handle to another process becomes a
 * request datagram sent through the caller's ThreadContext. Every public call reports no answer as
 * 0 or false.
 */
#include "platform/win/messages.h"

#include <QCoreApplication>
#include <QThread>
#include <optional>
#include <unistd.h>

#include "platform/win/detail/thread_context.h"
#include "platform/win/detail/window_core.h"

namespace win {
namespace {

using detail::PendingSend;
using detail::ThreadContext;
using detail::WindowCore;

// The handler's result; nothing when the window went before it answered.
std::optional<qintptr> SendWithinProcess(const std::shared_ptr<WindowCore>& window, std::shared_ptr<PendingSend> send) {
  if (!window->alive) return std::nullopt;
  std::shared_ptr<ThreadContext> self = ThreadContext::Current();
  if (window->owner == self) {
    // The handler runs inline, so SendingProcessId inside it reports this process.
    detail::ServingSender sender(::getpid());
    return send->copyData ? window->deliverCopyData(send->wParam, send->data)
                          : window->deliverMessage(send->message, send->wParam, send->lParam);
  }
  send->target = window;
  send->sender = self;
  // False when the owner thread has ended; the send then never reaches a handler.
  if (!window->owner->queueSend(send)) return std::nullopt;
  self->waitFor(*send);
  if (!send->answered) return std::nullopt;
  return send->result;
}

}  // namespace

qintptr SendCopyData(const WindowHandle& window, quintptr wParam, const CopyDataStruct& data) {
  qintptr result = 0;
  // The answered flag is dropped here, so no answer and a handler's 0 look alike.
  SendCopyDataAnswered(window, wParam, data, &result);
  return result;
}

bool SendCopyDataAnswered(const WindowHandle& window, quintptr wParam, const CopyDataStruct& data, qintptr* result,
                          const SendWaitWatch* watch) {
  *result = 0;
  // Only a real payload is measured; with a null lpData any cbData is ignored.
  if (data.lpData && data.cbData > kMaxCopyDataSize) {
    qWarning("Copied data of %u bytes is too large to send", data.cbData);
    return false;
  }
  CopyDataStruct copy = data;
  // Keeps the request consistent with DecodeRequest, which rejects a nonzero cbData without the
  // data flag. For example, a null lpData with cbData 100 goes out as cbData 0.
  if (!copy.lpData) copy.cbData = 0;
  std::optional<qint64> answer;
  // A handle with neither side set leaves answer empty, so the call returns false.
  if (const auto& local = HandleAccess::LocalOf(window)) {
    auto send = std::make_shared<PendingSend>();
    send->copyData = true;
    send->wParam = wParam;
    send->data = copy;
    answer = SendWithinProcess(local, std::move(send));
  } else if (const auto& remote = HandleAccess::RemoteOf(window)) {
    detail::RequestHeader header;
    header.kind = detail::RequestKind::CopyData;
    header.hasData = copy.lpData != nullptr;
    header.wParam = wParam;
    header.dwData = copy.dwData;
    header.cbData = copy.cbData;
    answer = ThreadContext::Current()->sendRemote(*remote, header, copy.lpData, watch);
  }
  if (!answer) return false;
  *result = static_cast<qintptr>(*answer);
  return true;
}

bool WindowResponds(const WindowHandle& window, std::chrono::milliseconds limit) {
  if (const auto& local = HandleAccess::LocalOf(window)) return local->alive;
  const auto& remote = HandleAccess::RemoteOf(window);
  if (!remote) return false;
  // Only the owner thread answers this request, and it answers at once.
  detail::RequestHeader header;
  header.kind = detail::RequestKind::NativeWindowId;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Checked about every 10 ms, the watch ends the wait at the first check past the deadline,
  // whatever the peer's silence.
  const SendWaitWatch watch{std::chrono::milliseconds(10),
                            [deadline](std::chrono::milliseconds) { return std::chrono::steady_clock::now() < deadline; }};
  return ThreadContext::Current()->sendRemote(*remote, header, nullptr, &watch).has_value();
}

void AbandonSendsTo(const WindowHandle& window) {
  // Abandons by process id, so waits on any window of that process end, not only this one.
  if (const auto& remote = HandleAccess::RemoteOf(window)) ThreadContext::AbandonRemoteWaits(remote->pid);
}

qintptr SendMessage(const WindowHandle& window, quint32 message, quintptr wParam, qintptr lParam) {
  const auto& local = HandleAccess::LocalOf(window);
  if (!local) return 0;
  auto send = std::make_shared<PendingSend>();
  send->message = message;
  send->wParam = wParam;
  send->lParam = lParam;
  return SendWithinProcess(local, std::move(send)).value_or(0);
}

bool PostMessage(const WindowHandle& window, quint32 message, quintptr wParam, qintptr lParam) {
  const auto& local = HandleAccess::LocalOf(window);
  if (!local || !local->alive) return false;
  return local->owner->queuePost({local, message, wParam, lParam});
}

qint64 SendingProcessId() { return detail::ServingSender::Current(); }

void ServeWaitingMessages() {
  std::shared_ptr<ThreadContext> self = ThreadContext::Current();
  // Sends go first, then posted messages, and Qt events last, only where a QCoreApplication and an
  // event dispatcher exist.
  self->serveReadySends();
  self->dispatchPostedMessages();
  if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher())
    QCoreApplication::processEvents();
}

}  // namespace win

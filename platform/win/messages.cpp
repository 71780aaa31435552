#include "platform/win/messages.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/win/detail/thread_context.h"
#include "platform/win/detail/window_core.h"

namespace win {
namespace {

using detail::PendingSend;
using detail::ThreadContext;
using detail::WindowCore;

qintptr SendWithinProcess(const std::shared_ptr<WindowCore>& window, std::shared_ptr<PendingSend> send) {
  if (!window->alive) return 0;
  std::shared_ptr<ThreadContext> self = ThreadContext::Current();
  if (window->owner == self)
    return send->copyData ? window->deliverCopyData(send->wParam, send->data)
                          : window->deliverMessage(send->message, send->wParam, send->lParam);
  send->target = window;
  send->sender = self;
  if (!window->owner->queueSend(send)) return 0;
  self->waitFor(*send);
  return send->result;
}

}  // namespace

qintptr SendCopyData(const WindowHandle& window, quintptr wParam, const CopyDataStruct& data) {
  if (data.lpData && data.cbData > kMaxCopyDataSize) {
    qWarning("Copied data of %u bytes is too large to send", data.cbData);
    return 0;
  }
  CopyDataStruct copy = data;
  if (!copy.lpData) copy.cbData = 0;
  if (const auto& local = HandleAccess::LocalOf(window)) {
    auto send = std::make_shared<PendingSend>();
    send->copyData = true;
    send->wParam = wParam;
    send->data = copy;
    return SendWithinProcess(local, std::move(send));
  }
  const auto& remote = HandleAccess::RemoteOf(window);
  if (!remote) return 0;
  detail::RequestHeader header;
  header.kind = detail::RequestKind::CopyData;
  header.hasData = copy.lpData != nullptr;
  header.wParam = wParam;
  header.dwData = copy.dwData;
  header.cbData = copy.cbData;
  return ThreadContext::Current()->sendRemote(*remote, header, copy.lpData);
}

qintptr SendMessage(const WindowHandle& window, quint32 message, quintptr wParam, qintptr lParam) {
  const auto& local = HandleAccess::LocalOf(window);
  if (!local) return 0;
  auto send = std::make_shared<PendingSend>();
  send->message = message;
  send->wParam = wParam;
  send->lParam = lParam;
  return SendWithinProcess(local, std::move(send));
}

bool PostMessage(const WindowHandle& window, quint32 message, quintptr wParam, qintptr lParam) {
  const auto& local = HandleAccess::LocalOf(window);
  if (!local || !local->alive) return false;
  return local->owner->queuePost({local, message, wParam, lParam});
}

void ServeWaitingMessages() {
  std::shared_ptr<ThreadContext> self = ThreadContext::Current();
  self->serveReadySends();
  self->dispatchPostedMessages();
  if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher())
    QCoreApplication::processEvents();
}

}  // namespace win

// The session's notifications to Tidemark's bridge window. The window found by title serves the
// sends after it until one fails or the title changes; then it is looked up again, so a bridge
// that has gone only loses them.
#include <QtEndian>

#include "model/item/item_info.h"
#include "platform/win/messages.h"
#include "reader/protocol/payload_codecs.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

QByteArray Int32Payload(int32_t value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

thread_local AheadTrace* t_aheadTrace = nullptr;

}  // namespace

void CQvGWSession::SetThreadAheadTrace(AheadTrace* trace) { t_aheadTrace = trace; }

AheadTrace* CQvGWSession::ThreadAheadTrace() { return t_aheadTrace; }

bool CQvGWSession::StopRequested() const {
  const bool stop = stopFlag_.load() == kRunStateStop;
  if (AheadTrace* trace = t_aheadTrace) {
    trace->steps.push_back(AheadTrace::Step::StopCheck);
    trace->stopSeen = trace->stopSeen || stop;
  }
  return stop;
}

bool CQvGWSession::SavesAllAttachments() const { return t_aheadTrace || saveAllAttachments; }

win::WindowHandle CQvGWSession::FindGuiWindow() {
  std::lock_guard lock(titleMutex_);
  // An empty title names no window, whatever the platform would make of it.
  guiWindow_ = guiWindowTitle_.isEmpty() ? win::WindowHandle() : win::FindWindow(guiWindowTitle_);
  return guiWindow_;
}

win::WindowHandle CQvGWSession::guiWindow() const {
  std::lock_guard lock(titleMutex_);
  return guiWindow_;
}

void CQvGWSession::SendNotification(int code, const QByteArray& payload) {
  if (NotificationSink* sink = notificationSink_.load()) {
    sink->Notify(guiWindowTitle(), code, payload);
    return;
  }
  const win::CopyDataStruct data{static_cast<quint64>(code), static_cast<quint32>(payload.size()), payload.constData()};
  qintptr answer = 0;
  win::WindowHandle known = guiWindow();
  if (known && win::SendCopyDataAnswered(known, static_cast<quintptr>(code), data, &answer)) return;
  // The window found before has gone: the send goes where a lookup right now leads, if anywhere.
  win::WindowHandle bridge = FindGuiWindow();
  if (!bridge) return;
  if (!win::SendCopyDataAnswered(bridge, static_cast<quintptr>(code), data, &answer)) ForgetGuiWindow();
}

void CQvGWSession::ForgetGuiWindow() {
  std::lock_guard lock(titleMutex_);
  guiWindow_ = win::WindowHandle();
}

void CQvGWSession::PingGui() {
  // Only the thread that serves Tidemark may talk to it: the request plays these back.
  if (AheadTrace* trace = t_aheadTrace) {
    trace->steps.push_back(AheadTrace::Step::Ping);
    return;
  }
  if (listing_) listing_->HandOnDue();
  if (itemDialogWindow()) return;
  SendNotification(RDN_PING, Int32Payload(0));
}

void CQvGWSession::SendItemCount(int count) { SendNotification(RDN_ITEMCOUNT, Int32Payload(count)); }

void CQvGWSession::SendItemInfo(const ST_GW_ITEM_INFO& record) {
  const ST_GW_ITEM_INFO_MSG info =
      EncodeItemInfo(record, [this](TextSlot& slot, const QString& text) { StringToCHAR(slot, text); });
  SendNotification(RDN_ITEMINFO, PayloadBytes(info));
}

void CQvGWSession::StringToCHAR(TextSlot& slot, const QString& text) {
  WriteLog("Start String To CHAR");
  WriteSlot(slot, text);
  WriteLog("End String To CHAR");
}

}  // namespace reader

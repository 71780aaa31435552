// The session's notifications to Tidemark's bridge window and its keep-alive.
#include "platform/win/messages.h"
#include "reader/session/gw_session.h"

namespace reader {

// The bridge is looked up by title on every call, and the notification is silently dropped when no
// window has that title. The code travels twice: in dwData and as the send's wParam.
void WindowNotificationSink::Notify(const QString& bridgeTitle, int code, const QByteArray& payload) {
  win::WindowHandle bridge = win::FindWindow(bridgeTitle);
  if (!bridge) return;
  win::CopyDataStruct data;
  data.dwData = static_cast<quint64>(code);
  data.cbData = static_cast<quint32>(payload.size());
  data.lpData = payload.constData();
  win::SendCopyData(bridge, static_cast<quintptr>(code), data);
}

void CQvGWSession::SendNotification(int code, const QByteArray& payload) {
  // Built on first use and used only while no sink has been injected; the injected sink is read
  // atomically for each send.
  static WindowNotificationSink windowSink;
  NotificationSink* sink = notificationSink_.load();
  (sink ? sink : &windowSink)->Notify(guiWindowTitle(), code, payload);
}

void CQvGWSession::PingGui() {
  // While an item dialog is attached, the keep-alive goes to the dialog and Tidemark's bridge gets
  // none.
  if (ItemDialogWindow* dialog = itemDialogWindow()) {
    dialog->SendReaderNotify(RNC_PING);
    return;
  }
  SendNotification(RDN_PING, PayloadBytes(int32_t{0}));
}

void CQvGWSession::SendItemCount(int count) {
  // With a dialog attached, the count reaches only the dialog, as its LPN_TOTAL step.
  if (ItemDialogWindow* dialog = itemDialogWindow()) {
    dialog->SendListProgress(LPN_TOTAL, count);
    return;
  }
  SendNotification(RDN_ITEMCOUNT, PayloadBytes(int32_t{count}));
}

void CQvGWSession::SendFolderNotFound() {
  // A missing folder shares RDN_ITEMCOUNT with real counts, so the receiver can tell the two apart
  // only by this special value.
  SendNotification(RDN_ITEMCOUNT, PayloadBytes(kItemCountFolderNotFound));
}

void CQvGWSession::SendItemInfo(const ST_GW_ITEM_INFO& record) {
  ST_GW_ITEM_INFO_MSG info;
  InitItemInfoPayload(info);
  StringToCHAR(info.itemId, record.itemId);
  StringToCHAR(info.subject, record.subject);
  StringToCHAR(info.className, record.className);
  StringToCHAR(info.sender, record.sender);
  info.date = record.date;
  info.flag = record.flag;
  info.attachment = record.attachmentFlag;
  info.fixedOne = record.constantField;
  info.folderType = record.folderType;
  info.kind = record.kind;
  info.type = record.type;
  SendNotification(RDN_ITEMINFO, PayloadBytes(info));
}

// WriteSlot clears the whole slot first, so a shorter text never leaves the previous one's tail
// behind.
void CQvGWSession::StringToCHAR(Slot& slot, const QString& text) {
  WriteLog("Start String To CHAR");
  WriteSlot(slot, text);
  WriteLog("End String To CHAR");
}

}  // namespace reader

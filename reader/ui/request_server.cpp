// The request server: every reader message from Tidemark arrives here, on the user-interface
// thread, and is served before the sender's call returns.
#include <utility>

#include "model/item/item.h"
#include "model/transfer/item_file_writer.h"
#include "model/transfer/response_file.h"
#include "platform/win/messages.h"
#include "reader/extract/item_preparer.h"
#include "reader/ui/dlg_item_progress.h"
#include "reader/ui/wellhead_dlg.h"

namespace reader {
namespace {

// A failed item request must not look like an empty item that was read successfully: Tidemark
// would save that as a real, empty message.
constexpr char kItemNotReadText[] = "The GroupWise item could not be read.";

template <typename Payload>
std::optional<Payload> Read(const win::CopyDataStruct& data) {
  if (!data.lpData) return std::nullopt;
  return ReadPayload<Payload>(QByteArray::fromRawData(static_cast<const char*>(data.lpData), data.cbData));
}

// Serves the request when its payload has come whole; short payloads are dropped.
template <typename Payload, typename Handler>
void Serve(const win::CopyDataStruct& data, Handler handler) {
  if (std::optional<Payload> payload = Read<Payload>(data)) handler(*payload);
}

}  // namespace

qintptr CWellheadDlg::OnCopyData(const win::CopyDataStruct& data) {
  int answer = kAnswerServed;
  switch (static_cast<int>(data.dwData)) {
    case RDM_QUIT:
    case RDM_CLOSE: win::PostMessage(window_.handle(), UM_ENDREADER, 0, 0); break;
    case RDM_SETRUNSTATE:
      Serve<ST_GW_INT_MSG>(data, [this](const auto& m) { session_->setStopFlag(m.value); });
      break;
    case RDM_LOGIN:
      Serve<ST_GW_LOGIN_MSG>(data, [&](const auto& m) {
        if (!OnLoginRequest(m)) answer = kAnswerBusy;
      });
      break;
    case RDM_LISTFOLDER:
      Serve<ST_GW_LISTFOLDER_MSG>(data, [&](const auto& m) { answer = OnListFolderItemsRequest(m); });
      break;
    case RDM_SENDFOLDER:
      Serve<ST_GW_PATH_MSG>(data, [&](const auto& m) { answer = OnTransferFolderRequest(m); });
      break;
    case RDM_PREVIEWITEM:
      Serve<ST_GW_ITEM_REQUEST_MSG>(data, [this](const auto& m) { OnPreviewMessageRequest(m); });
      break;
    case RDM_PREVIEWCONTACT:
      Serve<ST_GW_ITEM_REQUEST_MSG>(data, [this](const auto& m) { OnPreviewContactRequest(m); });
      break;
    case RDM_GETITEM: Serve<ST_GW_ITEM_REQUEST_MSG>(data, [this](const auto& m) { OnSaveMessageRequest(m); }); break;
    case RDM_GETCONTACT:
      Serve<ST_GW_ITEM_REQUEST_MSG>(data, [this](const auto& m) { OnSaveContactRequest(m); });
      break;
    case RDM_GETCURRENTITEM:
      Serve<ST_GW_PATH_MSG>(data, [this](const auto& m) { OnExportMessageRequest(m); });
      break;
    case RDM_GETCURRENTCONTACT:
      Serve<ST_GW_PATH_MSG>(data, [this](const auto& m) { OnExportContactRequest(m); });
      break;
    case RDM_SAVEATTACHMENT:
      Serve<ST_GW_ATTACHMENT_REQUEST_MSG>(data, [this](const auto& m) { OnSaveAttachmentRequest(m); });
      break;
  }
  // Tidemark must not take a request that was not served, or not served whole, for one served
  // with nothing to tell.
  return answer;
}

bool CWellheadDlg::OnLoginRequest(const ST_GW_LOGIN_MSG& request) {
  guiCaption_ = SlotText(request.guiCaption);
  QString readerTitle = SlotText(request.readerTitle);
  bridgeTitle_ = SlotText(request.bridgeTitle);
  win::SetWindowText(window_.handle(), readerTitle);
  // The process that hands over the titles is the one Wellhead serves from now on.
  WatchPeer(win::SendingProcessId());
  // Without a caption the request only hands over the titles.
  if (guiCaption_.isEmpty()) return true;
  return RunLogin(kSendTreeToTidemark, true);
}

int CWellheadDlg::OnListFolderItemsRequest(const ST_GW_LISTFOLDER_MSG& request) {
  if (!CanStartWork()) return kAnswerBusy;
  folderFailure_.clear();
  CDlgItemProgress progress;
  progress.session = session_.get();
  progress.folderPath = SlotText(request.folderPath);
  progressOpen_ = true;
  RunOwned(progress, [&] { return progress.DoModal(); });
  progressOpen_ = false;
  if (quitPending_) win::PostMessage(window_.handle(), UM_ENDREADER, 0, 0);
  return EndFolderRequest(progress.failure) | (progress.stopped ? kAnswerStopped : 0);
}

int CWellheadDlg::OnTransferFolderRequest(const ST_GW_PATH_MSG& request) {
  // Held for the whole transfer: the item requests served inside it take it again.
  auto lock = session_->TryLockGroupWise();
  if (!lock.owns_lock() || ending_) return kAnswerBusy;
  folderFailure_.clear();
  // The next message is extracted while Tidemark places the current one.
  ItemPreparer preparer(*session_);
  QString errorText;
  if (session_->GetAllItemFromFolder(SlotText(request.path), errorText)) return kAnswerServed;
  return EndFolderRequest(errorText);
}

int CWellheadDlg::EndFolderRequest(const QString& failure) {
  // A path that named no folder was told as such; nothing was left unread.
  folderFailure_ = failure;
  return failure.isEmpty() ? kAnswerServed : kAnswerFailed;
}

bool CWellheadDlg::ServeFolderFailure(const QString& path) {
  if (folderFailure_.isEmpty()) return false;
  CQvGWItem item;
  item.ResetContent();
  WriteItemFile(&item, path, std::exchange(folderFailure_, {}));
  return true;
}

void CWellheadDlg::ServeItemRequest(const Filler& filler, const QString& path) {
  CQvGWItem item;
  item.ResetContent();
  QString errorText;
  bool filled = false;
  {
    auto lock = session_->TryLockGroupWise();
    filled = lock.owns_lock() && filler(&item, errorText);
  }
  if (filled)
    errorText.clear();
  else if (errorText.isEmpty())
    errorText = kItemNotReadText;
  WriteItemFile(&item, path, errorText);
}

void CWellheadDlg::OnPreviewMessageRequest(const ST_GW_ITEM_REQUEST_MSG& request) {
  QString key = SlotText(request.key);
  ServeItemRequest([&](CQvGWItem* item, QString& e) { return session_->FillPreviewMessageProperty(key, item, e); },
                   SlotText(request.path));
}

void CWellheadDlg::OnPreviewContactRequest(const ST_GW_ITEM_REQUEST_MSG& request) {
  QString key = SlotText(request.key);
  ServeItemRequest([&](CQvGWItem* item, QString& e) { return session_->FillPreviewContactProperty(key, item, e); },
                   SlotText(request.path));
}

void CWellheadDlg::OnSaveMessageRequest(const ST_GW_ITEM_REQUEST_MSG& request) {
  QString key = SlotText(request.key);
  ServeItemRequest([&](CQvGWItem* item, QString& e) { return session_->FillMessageProperty2(key, item, e); },
                   SlotText(request.path));
}

void CWellheadDlg::OnSaveContactRequest(const ST_GW_ITEM_REQUEST_MSG& request) {
  QString key = SlotText(request.key);
  ServeItemRequest([&](CQvGWItem* item, QString& e) { return session_->FillContactProperty2(key, item, e); },
                   SlotText(request.path));
}

void CWellheadDlg::OnExportMessageRequest(const ST_GW_PATH_MSG& request) {
  if (ServeFolderFailure(SlotText(request.path))) return;
  ServeItemRequest([&](CQvGWItem* item, QString& e) { return session_->FillMessageProperty3(item, e); },
                   SlotText(request.path));
}

void CWellheadDlg::OnExportContactRequest(const ST_GW_PATH_MSG& request) {
  if (ServeFolderFailure(SlotText(request.path))) return;
  ServeItemRequest([&](CQvGWItem* item, QString& e) { return session_->FillCurrentContactProperty(item, e); },
                   SlotText(request.path));
}

void CWellheadDlg::OnSaveAttachmentRequest(const ST_GW_ATTACHMENT_REQUEST_MSG& request) {
  QString errorText;
  QString savedPath;
  {
    auto lock = session_->TryLockGroupWise();
    if (lock.owns_lock())
      savedPath = session_->SaveSelectedAttachment(SlotText(request.fileName), request.position,
                                                   SlotText(request.folder), errorText);
  }
  WriteResponseFile(SlotText(request.responsePath), errorText, savedPath);
}

}  // namespace reader

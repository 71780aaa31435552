// Wellhead's main dialog: never shown, found by Tidemark through its window title, and the
// server of every reader message. It owns the one GroupWise session.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/win/process_end_watch.h"
#include "platform/win/window.h"
#include "reader/session/gw_session.h"
#include "reader/session/reader_messages.h"

class CQvGWItem;

namespace reader {

// The login request asks for the folder trees; the local login does not.
constexpr int kSendTreeToTidemark = 10;
constexpr int kSendTreeNowhere = 0;

class CWellheadDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CWellheadDlg(std::unique_ptr<CQvGWSession> session);
  ~CWellheadDlg() override;

  // Takes the rendezvous title and serves requests until a quit ends the dialog; IDOK.
  int DoModal();

  CQvGWSession& session() { return *session_; }
  QString windowTitleText() const { return window_.title(); }
  QString guiCaption() const { return guiCaption_; }
  QString bridgeTitle() const { return bridgeTitle_; }

  // The request server. The login handler returns false when other work or the quit kept it from
  // serving the request, which then answers kAnswerBusy; the listing and transfer handlers give
  // the answer itself.
  qintptr OnCopyData(const win::CopyDataStruct& data);
  bool OnLoginRequest(const ST_GW_LOGIN_MSG& request);
  int OnListFolderItemsRequest(const ST_GW_LISTFOLDER_MSG& request);
  int OnTransferFolderRequest(const ST_GW_PATH_MSG& request);
  void OnPreviewMessageRequest(const ST_GW_ITEM_REQUEST_MSG& request);
  void OnPreviewContactRequest(const ST_GW_ITEM_REQUEST_MSG& request);
  void OnSaveMessageRequest(const ST_GW_ITEM_REQUEST_MSG& request);
  void OnSaveContactRequest(const ST_GW_ITEM_REQUEST_MSG& request);
  void OnExportMessageRequest(const ST_GW_PATH_MSG& request);
  void OnExportContactRequest(const ST_GW_PATH_MSG& request);
  void OnSaveAttachmentRequest(const ST_GW_ATTACHMENT_REQUEST_MSG& request);
  win::WindowHandle FindGuiWindow();

  // The login without Tidemark (button 1000) and the bare folder picker (button 1001).
  void OnLocalLogin();
  void OnBrowse();
  // UM_ENDREADER.
  void OnQuitRequest();
  // UM_PEERENDED: the process Wellhead serves is gone, so nobody will ask it to quit.
  void OnPeerEnded(qint64 pid);
  // WM_SYSCOMMAND: the About box for its command, nothing for the others.
  void OnSysCommand(quintptr command);
  win::WindowHandle readerWindow() const { return window_.handle(); }

 public slots:
  // Enter, Escape and the close box never end the dialog.
  void accept() override {}
  void reject() override {}
  // Whoever tries to show it, it stays hidden.
  void setVisible(bool visible) override;

 private:
  using Filler = std::function<bool(CQvGWItem*, QString&)>;
  void ServeItemRequest(const Filler& filler, const QString& path);
  // A listing or transfer ends: the answer, with what it could not read kept for Tidemark.
  int EndFolderRequest(const QString& failure);
  // Writes the kept failure of the last listing or transfer as the transfer file's error text;
  // false when there is none.
  bool ServeFolderFailure(const QString& path);
  // Runs a login or progress dialog owned by Tidemark's main window when it can be found.
  int RunOwned(QDialog& dialog, const std::function<int()>& doModal);
  // The run of the login dialog and then the folder progress dialog, for both logins; false when
  // other work or the quit kept it from running.
  bool RunLogin(int sendTree, bool resetTree);
  // From now on Wellhead ends when that process ends.
  void WatchPeer(qint64 pid);
  // True while nothing else uses the GroupWise objects and no quit is under way.
  bool CanStartWork();

  std::unique_ptr<CQvGWSession> session_;
  win::Window window_;
  QString guiCaption_;
  QString bridgeTitle_;
  win::WindowHandle foundBridgeWindow_;
  QEventLoop modalLoop_;
  std::atomic<qint64> peerPid_{0};
  std::unique_ptr<win::ProcessEndWatch> peerWatch_;
  // What the last listing or transfer could not read, until the request after it takes it.
  QString folderFailure_;
  bool progressOpen_ = false;
  bool quitPending_ = false;
  bool ending_ = false;
};

}  // namespace reader

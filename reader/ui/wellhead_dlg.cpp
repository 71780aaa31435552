#include "reader/ui/wellhead_dlg.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <unistd.h>

#include "platform/ui/dialog_service.h"
#include "platform/ui/window_placement.h"
#include "platform/win/messages.h"
#include "reader/ui/about_dlg.h"
#include "reader/ui/dialog_layout.h"
#include "reader/ui/dlg_add_groupwise.h"
#include "reader/ui/dlg_folder_progress.h"
#include "reader/ui/native_window_geometry.h"
#include "reader/ui/wellhead_app.h"

namespace reader {
namespace {

constexpr quint32 WM_SYSCOMMAND = 0x0112;
constexpr quintptr kAboutCommand = 0x10;

// A quit gives the last requests' answers a moment to travel before the objects go.
constexpr int kQuitDelayMs = 1000;

}  // namespace

CWellheadDlg::CWellheadDlg(std::unique_ptr<CQvGWSession> session) : session_(std::move(session)) {
  setWindowTitle("Wellhead");
  DialogLayout layout(this);
  layout.SizeDialog(320, 200);
  layout.Place(new QPushButton("OK"), 1, 209, 179, 50, 14);
  layout.Place(new QPushButton("Cancel"), 2, 263, 179, 50, 14);
  auto* localLogin = layout.Place(new QPushButton("Button1"), 1000, 7, 7, 50, 14);
  auto* browse = layout.Place(new QPushButton("Button2"), 1001, 7, 27, 50, 14);
  connect(localLogin, &QPushButton::clicked, this, &CWellheadDlg::OnLocalLogin);
  connect(browse, &QPushButton::clicked, this, &CWellheadDlg::OnBrowse);

  window_.setCopyDataHandler([this](quintptr, const win::CopyDataStruct& data) { return OnCopyData(data); });
  window_.setMessageHandler([this](quint32 message, quintptr wParam, qintptr) -> qintptr {
    if (message == UM_ENDREADER) OnQuitRequest();
    if (message == UM_PEERENDED) OnPeerEnded(static_cast<qint64>(wParam));
    if (message == WM_SYSCOMMAND) OnSysCommand(wParam);
    return 0;
  });
}

CWellheadDlg::~CWellheadDlg() {
  // The watch's callback uses the session and the window: it goes first.
  peerWatch_.reset();
}

void CWellheadDlg::setVisible(bool) {
  // Whoever tries to show it, it stays hidden.
  QDialog::setVisible(false);
}

int CWellheadDlg::DoModal() {
  theApp.setMainWindow(this);
  win::SetWindowText(window_.handle(), QString());
  win::SetWindowText(window_.handle(), QString::fromUtf16(kRendezvousTitle));
  // Until a login request names the process it serves, Wellhead serves the one that started it.
  WatchPeer(::getppid());
  modalLoop_.exec();
  return ui::IDOK;
}

bool CWellheadDlg::CanStartWork() {
  if (ending_ || progressOpen_) return false;
  return session_->TryLockGroupWise().owns_lock();
}

int CWellheadDlg::RunOwned(QDialog& dialog, const std::function<int()>& doModal) {
  theApp.SetAppTitle(guiCaption_);
  // Tidemark's main window owns the dialog when it can be found; else this hidden dialog does.
  win::WindowHandle gui = guiCaption_.isEmpty() ? win::WindowHandle() : win::FindWindow(guiCaption_);
  quint64 nativeId = gui ? win::NativeWindowId(gui) : 0;
  QWindow* foreignOwner = nativeId ? QWindow::fromWinId(static_cast<WId>(nativeId)) : nullptr;
  if (foreignOwner) {
    dialog.setParent(nullptr, dialog.windowFlags());
    dialog.winId();
    dialog.windowHandle()->setTransientParent(foreignOwner);
    // Over Tidemark's window, as a dialog of its own would open, also where no window manager
    // places transient windows; within the screen that window is on.
    const QRect owner = NativeWindowGeometry(nativeId);
    const QScreen* screen = QGuiApplication::screenAt(owner.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!owner.isEmpty() && screen)
      dialog.move(ui::FrameCentredOver(owner, dialog.frameGeometry().size(), screen->availableGeometry()).topLeft());
  } else {
    dialog.setParent(this, dialog.windowFlags());
  }
  theApp.setCurrentDialog(&dialog);
  int result = doModal();
  theApp.setMainWindow(this);
  theApp.setCurrentDialog(nullptr);
  if (foreignOwner) {
    dialog.windowHandle()->setTransientParent(nullptr);
    delete foreignOwner;
  }
  return result;
}

bool CWellheadDlg::RunLogin(int sendTree, bool resetTree) {
  if (!CanStartWork()) return false;
  CDlgAddGroupWise login;
  if (RunOwned(login, [&] { return login.DoModal(); }) != ui::IDOK) return true;
  // A quit or another request may have come while the dialog was open.
  if (!CanStartWork()) return false;
  if (resetTree) {
    session_->setGuiWindowTitle(bridgeTitle_);
    ST_GW_FOLDER_MSG reset;
    InitFolderRecord(reset);
    if (win::WindowHandle bridge = FindGuiWindow()) {
      QByteArray payload = PayloadBytes(reset);
      win::SendCopyData(bridge, RDN_TREERESET,
                        {RDN_TREERESET, static_cast<quint32>(payload.size()), payload.constData()});
    }
  }
  session_->ReleaseAllPointers();

  CDlgFolderProgress progress(login.TakeRequest(sendTree));
  progress.session = session_.get();
  progressOpen_ = true;
  RunOwned(progress, [&] { return progress.DoModal(); });
  progressOpen_ = false;
  if (quitPending_) win::PostMessage(window_.handle(), UM_ENDREADER, 0, 0);
  return true;
}

void CWellheadDlg::OnLocalLogin() { RunLogin(kSendTreeNowhere, false); }

void CWellheadDlg::OnBrowse() {
  // The picked path is not used.
  ui::Dialogs().BrowseForFolder({this, "Please Select The Folder", true});
}

void CWellheadDlg::OnSysCommand(quintptr command) {
  if ((command & 0xFFF0) != kAboutCommand) return;
  CAboutDlg about(this);
  about.exec();
}

void CWellheadDlg::OnQuitRequest() {
  if (progressOpen_) {
    // The worker still uses the GroupWise objects: stop it, and quit once its dialog has closed.
    quitPending_ = true;
    session_->setStopFlag(kRunStateStop);
    if (auto* progress = qobject_cast<ProgressDialog*>(theApp.currentDialog())) progress->EndForQuit();
    return;
  }
  if (ending_) return;
  ending_ = true;
  QThread::msleep(kQuitDelayMs);
  session_->ReleaseAllPointers();
  modalLoop_.exit(0);
}

void CWellheadDlg::WatchPeer(qint64 pid) {
  if (pid <= 0 || pid == ::getpid() || pid == peerPid_) return;
  peerWatch_.reset();
  peerPid_ = pid;
  const win::WindowHandle self = window_.handle();
  peerWatch_ = std::make_unique<win::ProcessEndWatch>(pid, [this, pid, self] {
    if (peerPid_ != pid) return;
    // Work on the user-interface thread (a folder transfer) stops at its next step, before the
    // message below can be served.
    session_->setStopFlag(kRunStateStop);
    win::PostMessage(self, UM_PEERENDED, static_cast<quintptr>(pid), 0);
  });
}

void CWellheadDlg::OnPeerEnded(qint64 pid) {
  if (pid != peerPid_) return;
  // The login dialog would wait for an answer nobody gives; a progress dialog ends with its
  // stopped worker, and the quit follows it.
  if (auto* login = qobject_cast<CDlgAddGroupWise*>(theApp.currentDialog())) login->reject();
  OnQuitRequest();
}

win::WindowHandle CWellheadDlg::FindGuiWindow() {
  foundBridgeWindow_ = session_->guiWindowTitle().isEmpty() ? win::WindowHandle()
                                                            : win::FindWindow(session_->guiWindowTitle());
  return foundBridgeWindow_;
}

}  // namespace reader

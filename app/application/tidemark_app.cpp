/*
 * Owns the Mailwright binding and the main window: the window is built in InitInstance and
 * destroyed before the destructor closes the binding's session.
 */
#include "app/application/tidemark_app.h"

#include <QCoreApplication>

#include "app/binding/mail_dll_loader.h"
#include "app/frame/main_frame.h"
#include "model/helpers/folders.h"

CTidemarkApp::CTidemarkApp() : CTidemarkApp(std::make_unique<CMailDllLoader>()) {}

CTidemarkApp::CTidemarkApp(std::unique_ptr<CMailDllLoader> builder)
    : builder_(std::move(builder)), readerProgram_(GetProgramFolder() + "/Wellhead.exe") {}

CTidemarkApp::~CTidemarkApp() {
  ExitInstance();
  builder_->CloseGWSession();
}

void CTidemarkApp::InitInstance() {
  title_ = QString::fromUtf16(kTidemarkTitle);
  // Message boxes take the application name as their caption.
  QCoreApplication::setApplicationName(title_);
  mainFrame_ = std::make_unique<CMainFrame>(*this);
  mainFrame_->show();
  // Queued, so start-up runs once the event loop turns, after the window has been shown.
  QMetaObject::invokeMethod(mainFrame_.get(), &CMainFrame::OnStartup, Qt::QueuedConnection);
}

void CTidemarkApp::ExitInstance() { mainFrame_.reset(); }

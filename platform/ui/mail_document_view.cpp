#include "platform/ui/mail_document_view.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

#include "platform/ui/mail_page.h"
#include "platform/ui/mail_request_gate.h"
#include "platform/ui/mail_web_page.h"

namespace ui {
namespace {

// The engine's sandbox does not run as root, and the engine then ends the whole process. A root
// session gets no pages unless it turned the sandbox off itself.
bool EngineCanRun() {
  if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return true;
  const QString noSandbox = QStringLiteral("--no-sandbox");
  if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ').contains(noSandbox) ||
      QCoreApplication::arguments().contains(noSandbox))
    return true;
  qWarning("The preview shows no pages: its web engine does not run as root with its sandbox. "
           "Set QTWEBENGINE_DISABLE_SANDBOX=1 to preview without the sandbox.");
  return false;
}

}  // namespace

MailDocumentView::MailDocumentView(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("mailDocumentView"));
  // A bordered control, as the browser control of the page was.
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

MailDocumentView::~MailDocumentView() {
  // The view goes before its page, the page before its profile, the profile before the gate.
  delete web_;
  page_.reset();
  profile_.reset();
}

void MailDocumentView::StartEngine() {
  // The engine takes new schemes only before its first profile.
  MailRequestGate::RegisterSchemes();
  gate_ = std::make_unique<MailRequestGate>();
  // A profile without a storage name is off the record: no cache, cookies or history on disk.
  profile_ = std::make_unique<QWebEngineProfile>();
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile_->setSpellCheckEnabled(false);
  gate_->InstallOn(*profile_);
  page_ = std::make_unique<MailWebPage>(profile_.get(), *gate_);
  connect(page_.get(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.url() != gate_->documentUrl() || info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
    // Nothing to go back to: earlier pages are not shown again.
    page_->history()->clear();
    loading_ = false;
  });
  // The page is set before the view is first shown, which would otherwise make one of its own.
  web_ = new QWebEngineView;
  web_->setPage(page_.get());
  web_->setAcceptDrops(false);
  // Copying is all the page offers: no going back, reloading, saving or opening links.
  web_->setContextMenuPolicy(Qt::ActionsContextMenu);
  web_->addActions({page_->action(QWebEnginePage::Copy), page_->action(QWebEnginePage::SelectAll)});
  layout()->addWidget(web_);
  setFocusProxy(web_);
}

bool MailDocumentView::ShowFile(const QString& path) {
  std::optional<MailPage> page = ReadMailPage(path);
  const bool readable = page.has_value();
  if (!page_) {
    static const bool canRun = EngineCanRun();
    if (!canRun) return readable;
    StartEngine();
  }
  loading_ = true;
  page_->load(gate_->Serve(readable ? std::move(*page) : MailPage{}));
  return readable;
}

QWebEnginePage* MailDocumentView::page() const { return page_.get(); }

QStringList MailDocumentView::allowedResources() const { return gate_ ? gate_->allowed() : QStringList(); }

QStringList MailDocumentView::refusedResources() const { return gate_ ? gate_->refused() : QStringList(); }

}  // namespace ui

/*
 * Builds the preview's web page with script, plug-ins, storage, prefetching and similar engine
 * features switched off. It refuses every navigation except the main frame loading the gate's
 * current document URL. Each refused target is noted in the gate, and the page keeps a reference
 * to that gate.
 */
#include "platform/ui/mail_web_page.h"

#include <QWebEngineSettings>

#include "platform/ui/mail_request_gate.h"

namespace ui {

MailWebPage::MailWebPage(QWebEngineProfile* profile, MailRequestGate& gate, QObject* parent)
    : QWebEnginePage(profile, parent), gate_(gate) {
  using S = QWebEngineSettings;
  const std::pair<S::WebAttribute, bool> lockedDown[] = {
      {S::JavascriptEnabled, false},
      {S::JavascriptCanOpenWindows, false},
      {S::JavascriptCanAccessClipboard, false},
      {S::PluginsEnabled, false},
      {S::PdfViewerEnabled, false},
      {S::LocalStorageEnabled, false},
      {S::LocalContentCanAccessRemoteUrls, false},
      {S::LocalContentCanAccessFileUrls, false},
      {S::HyperlinkAuditingEnabled, false},
      {S::DnsPrefetchEnabled, false},
      {S::AutoLoadIconsForPage, false},
      {S::TouchIconsEnabled, false},
      {S::ErrorPageEnabled, false},
      {S::NavigateOnDropEnabled, false},
      // Showing an item must not take the keyboard from the item list.
      {S::FocusOnNavigationEnabled, false},
  };
  // The settings are set per page at construction, before anything loads.
  for (const auto& [attribute, on] : lockedDown) settings()->setAttribute(attribute, on);
}

bool MailWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  // Frames are refused even for the document URL. Once Serve hands out a new address, the URL of
  // an earlier page is refused too.
  if (isMainFrame && url == gate_.documentUrl()) return true;
  gate_.NoteRefused(url);
  return false;
}

}  // namespace ui

// The preview's web page: runs no script, starts no plug-in and shows only what it was asked to
// load; every navigation away from it (links, forms, refreshes, frames, history) is refused.
#pragma once

#include <QWebEnginePage>

namespace ui {

class MailRequestGate;

class MailWebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  MailWebPage(QWebEngineProfile* profile, MailRequestGate& gate, QObject* parent = nullptr);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  MailRequestGate& gate_;
};

}  // namespace ui

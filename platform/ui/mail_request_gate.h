// The only way the preview's web page reaches anything. The page itself and the message's parts
// (cid: URLs) are answered from memory; every other request the engine makes (the network,
// files, other pages, anything a link or a refresh asks for) is refused. What was let through
// and what was refused is noted for the curious and for tests.
#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <memory>

#include "platform/ui/mail_page.h"

class QWebEngineProfile;
class QWebEngineUrlRequestJob;

namespace ui {

// True for the page being shown and for parts of that page's message; nothing else.
bool IsPermittedRequest(const QUrl& url, const QUrl& firstParty, const QUrl& document);

class MailRequestGate : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
 public:
  // Makes the engine know the page and content-ID schemes; once per process, before its first
  // web engine profile.
  static void RegisterSchemes();

  explicit MailRequestGate(QObject* parent = nullptr);
  ~MailRequestGate() override;

  // Makes this gate the profile's interceptor and the server of both schemes.
  void InstallOn(QWebEngineProfile& profile);
  // The URL the page is served at from now on; the notes start again.
  QUrl Serve(MailPage page);
  QUrl documentUrl() const { return document_; }

  void NoteRefused(const QUrl& url);
  // What was answered and what was refused since the page was served, each in order.
  QStringList allowed() const { return allowed_; }
  QStringList refused() const { return refused_; }

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  class SchemeHandler;
  void Answer(QWebEngineUrlRequestJob& job);
  void Note(QStringList& list, const QUrl& url);

  std::unique_ptr<SchemeHandler> handler_;
  MailPage page_;
  QUrl document_;
  quint64 served_ = 0;
  QStringList allowed_, refused_;
};

}  // namespace ui

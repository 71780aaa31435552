#include "platform/ui/mail_request_gate.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace ui {
namespace {

const QByteArray kPageScheme = QByteArrayLiteral("tidemark-mail");
const QByteArray kContentIdScheme = QByteArrayLiteral("cid");

bool HasScheme(const QUrl& url, const QByteArray& scheme) {
  return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

// A part's type as the message gives it, when it is a plain "type/subtype"; the engine looks at
// the content itself otherwise.
QByteArray PartContentType(const QString& mimeType) {
  static const QRegularExpression plainType(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
  return plainType.match(mimeType).hasMatch() ? mimeType.toLatin1() : QByteArrayLiteral("application/octet-stream");
}

void Reply(QWebEngineUrlRequestJob& job, const QByteArray& contentType, const QByteArray& data) {
  // The job owns the device it reads from.
  auto* device = new QBuffer(&job);
  device->setData(data);
  device->open(QIODevice::ReadOnly);
  job.reply(contentType, device);
}

}  // namespace

class MailRequestGate::SchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit SchemeHandler(MailRequestGate& gate) : gate_(gate) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override { gate_.Answer(*job); }

 private:
  MailRequestGate& gate_;
};

bool IsPermittedRequest(const QUrl& url, const QUrl& firstParty, const QUrl& document) {
  if (document.isEmpty()) return false;
  if (url == document) return true;
  return HasScheme(url, kContentIdScheme) && firstParty == document;
}

void MailRequestGate::RegisterSchemes() {
  static const bool registered = [] {
    // Neither scheme is local, secure or privileged: a page of the page scheme may not read
    // files at all, and whatever else it asks for passes this gate first. Pages have a host, so
    // they share one origin and the engine keeps one renderer process for all of them instead
    // of starting a new one for every page.
    const std::pair<QByteArray, QWebEngineUrlScheme::Syntax> schemes[] = {
        {kPageScheme, QWebEngineUrlScheme::Syntax::Host}, {kContentIdScheme, QWebEngineUrlScheme::Syntax::Path}};
    for (const auto& [name, syntax] : schemes) {
      QWebEngineUrlScheme scheme(name);
      scheme.setSyntax(syntax);
      QWebEngineUrlScheme::registerScheme(scheme);
    }
    return true;
  }();
  Q_UNUSED(registered);
}

MailRequestGate::MailRequestGate(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), handler_(std::make_unique<SchemeHandler>(*this)) {}

MailRequestGate::~MailRequestGate() = default;

void MailRequestGate::InstallOn(QWebEngineProfile& profile) {
  profile.setUrlRequestInterceptor(this);
  profile.installUrlSchemeHandler(kPageScheme, handler_.get());
  profile.installUrlSchemeHandler(kContentIdScheme, handler_.get());
}

QUrl MailRequestGate::Serve(MailPage page) {
  page_ = std::move(page);
  // A new address for every page, so a request of a page being replaced is not answered with
  // the parts of the next one.
  document_ = QUrl(QString::fromLatin1(kPageScheme) + QStringLiteral("://message/%1").arg(++served_));
  allowed_.clear();
  refused_.clear();
  return document_;
}

void MailRequestGate::Note(QStringList& list, const QUrl& url) {
  const QString text = url.toString();
  if (!list.contains(text)) list << text;
}

void MailRequestGate::NoteRefused(const QUrl& url) { Note(refused_, url); }

void MailRequestGate::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (IsPermittedRequest(info.requestUrl(), info.firstPartyUrl(), document_)) return;
  NoteRefused(info.requestUrl());
  info.block(true);
}

void MailRequestGate::Answer(QWebEngineUrlRequestJob& job) {
  const QUrl url = job.requestUrl();
  if (url == document_) {
    Note(allowed_, url);
    Reply(job, QByteArrayLiteral("text/html;charset=utf-8"), page_.html);
    return;
  }
  if (HasScheme(url, kContentIdScheme)) {
    if (const MailPagePart* part = FindContentIdPart(page_, url.path())) {
      Note(allowed_, url);
      Reply(job, PartContentType(part->mimeType), part->data);
      return;
    }
  }
  NoteRefused(url);
  job.fail(QWebEngineUrlRequestJob::UrlNotFound);
}

}  // namespace ui

#include "platform/ui/mail_document_view.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include "formats/mime/mht_preview.h"

namespace ui {
namespace {

// Preview files larger than this are not shown.
constexpr qint64 kMaxDocumentBytes = 64 * 1024 * 1024;

QString PlainTextPage(const QString& text) {
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return QStringLiteral("<pre style=\"white-space: pre-wrap\">") + lines.toHtmlEscaped() + QStringLiteral("</pre>");
}

}  // namespace

MailDocumentView::MailDocumentView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("mailDocumentView"));
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
}

bool MailDocumentView::ShowFile(const QString& path) {
  partsByContentId_.clear();
  refused_.clear();
  clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentBytes) return false;
  const QByteArray bytes = file.readAll();
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("mht") && suffix != QLatin1String("eml")) {
    setHtml(QString::fromUtf8(bytes));
    return true;
  }
  try {
    const mime::PreviewContent content =
        mime::ReadPreview(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    for (const auto& [contentId, part] : content.partsByContentId)
      partsByContentId_.insert(QString::fromStdString(contentId).toLower(),
                               {QString::fromStdString(part.mimeType),
                                QByteArray(reinterpret_cast<const char*>(part.data.data()), static_cast<qsizetype>(part.data.size()))});
    const QString body = QString::fromUtf8(content.body.data(), static_cast<qsizetype>(content.body.size()));
    setHtml(content.isHtml ? body : PlainTextPage(body));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

QVariant MailDocumentView::loadResource(int type, const QUrl& name) {
  // Only the message's own parts, by content ID; never the network or a file.
  if (name.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) == 0) {
    const QString contentId = QUrl::fromPercentEncoding(name.path().toUtf8()).toLower();
    auto part = partsByContentId_.constFind(contentId);
    if (part != partsByContentId_.constEnd()) {
      if (type == QTextDocument::ImageResource) {
        QImage image;
        if (image.loadFromData(part->data)) return image;
      } else {
        return part->data;
      }
    }
  }
  if (!refused_.contains(name.toString())) refused_ << name.toString();
  // An empty answer would make the document read local files by itself; an empty resource
  // ends the lookup.
  if (type == QTextDocument::ImageResource) return QImage();
  return QByteArray();
}

}  // namespace ui

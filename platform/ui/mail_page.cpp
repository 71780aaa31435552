/*
 * Turns a preview body file into a MailPage. Message files (.mht, .eml) go through
 * mime::ReadPreview and yield their HTML body, or their text wrapped as preformatted HTML,
 * together with their parts keyed by lower-cased content ID. Any other file passes through as raw
 * bytes with no parts. FindContentIdPart lower-cases its key the same way, so both sides must keep
 * to that rule.
 */
#include "platform/ui/mail_page.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "formats/mime/mht_preview.h"

namespace ui {
namespace {

// Preview files larger than this are not shown.
constexpr qint64 kMaxDocumentBytes = 64 * 1024 * 1024;

QByteArray PlainTextPage(const QString& text) {
  QString lines = text;
  // CRLF line ends become LF, so each line break in the text is a single break inside the pre
  // element.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return "<pre style=\"white-space: pre-wrap\">" + lines.toHtmlEscaped().toUtf8() + "</pre>";
}

}  // namespace

std::optional<MailPage> ReadMailPage(const QString& path) {
  QFile file(path);
  // The size is checked before readAll, so an oversized file is never loaded into memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentBytes) return std::nullopt;
  const QByteArray bytes = file.readAll();
  const QString suffix = QFileInfo(path).suffix().toLower();
  // The suffix is lower-cased first, so "MHT" also counts as a message.
  if (suffix != QLatin1String("mht") && suffix != QLatin1String("eml")) return MailPage{bytes, {}};
  try {
    const mime::PreviewContent content =
        mime::ReadPreview(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    MailPage page;
    for (const auto& [contentId, part] : content.partsByContentId)
      page.partsByContentId.insert(
          QString::fromStdString(contentId).toLower(),
          {QString::fromStdString(part.mimeType),
           QByteArray(reinterpret_cast<const char*>(part.data.data()), static_cast<qsizetype>(part.data.size()))});
    const QByteArray body(content.body.data(), static_cast<qsizetype>(content.body.size()));
    page.html = content.isHtml ? body : PlainTextPage(QString::fromUtf8(body));
    return page;
  } catch (const std::exception&) {
    // A parse failure in ReadPreview gives no page instead of letting the exception escape.
    return std::nullopt;
  }
}

const MailPagePart* FindContentIdPart(const MailPage& page, const QString& cidUrlPath) {
  // The path is percent-decoded and then lower-cased to match the keys; for example, "Img%401"
  // looks up "img@1".
  auto part = page.partsByContentId.constFind(QUrl::fromPercentEncoding(cidUrlPath.toUtf8()).toLower());
  return part == page.partsByContentId.constEnd() ? nullptr : &*part;
}

}  // namespace ui

/*
 * Shows a stored mail page in a QTextBrowser: ShowFile reads the page and keeps it in page_, and
 * loadResource answers cid: references from that kept page's parts and returns empty data for
 * every other name.
 */
#include "bench/preview/rich_text_mail_view.h"

#include <QImage>
#include <QUrl>

bool RichTextMailView::ShowFile(const QString& path) {
  std::optional<ui::MailPage> page = ui::ReadMailPage(path);
  page_ = page.value_or(ui::MailPage{});
  setHtml(QString::fromUtf8(page_.html));
  // False when the page could not be read, in which case the view shows an empty default page.
  return page.has_value();
}

QVariant RichTextMailView::loadResource(int type, const QUrl& name) {
  const bool contentId = name.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) == 0;
  const ui::MailPagePart* part = contentId ? ui::FindContentIdPart(page_, name.path()) : nullptr;
  if (part && type == QTextDocument::ImageResource) {
    QImage image;
    // Image data that does not decode falls through and is returned as raw bytes.
    if (image.loadFromData(part->data)) return image;
  }
  if (part) return part->data;
  // An empty answer would make the document read local files by itself.
  if (type == QTextDocument::ImageResource) return QImage();
  return QByteArray();
}

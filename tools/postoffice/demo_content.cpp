/*
 * Small, repeatable builders for demo items: a store date from calendar fields read as UTC, a
 * solid picture with a white centre square encoded in a given format, and a one-paragraph RTF
 * body.
 */
#include "tools/postoffice/demo_content.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include "formats/mapi/time.h"

namespace postoffice::demo {

double Date(int year, int month, int day, int hour, int minute) {
  return mapi::UnixMsToOleDate(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch());
}

QByteArray Picture(const char* format, int width, int height, unsigned rgb) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  QPainter painter(&image);
  painter.fillRect(width / 4, height / 4, width / 2, height / 2, Qt::white);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QString Rtf(const QString& text) {
  QString escaped;
  for (QChar c : text) {
    if (c == u'\\' || c == u'{' || c == u'}') escaped += u'\\';
    if (c.unicode() > 127) {
      escaped += QStringLiteral("\\u%1?").arg(static_cast<short>(c.unicode()));
      continue;
    }
    escaped += c;
  }
  return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %1\\par}").arg(escaped);
}

}  // namespace postoffice::demo

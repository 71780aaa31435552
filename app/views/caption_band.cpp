/*
 * Paints a pane's caption band by filling the whole client area in the window colour, then the
 * blue band over its top, then the white caption, cut with an ellipsis to fit.
 */
#include "app/views/caption_band.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>

void PaintCaptionBand(QPainter& painter, const QRect& clientRect, const QString& caption) {
  painter.fillRect(clientRect, QApplication::palette().color(QPalette::Window));
  const QRect band(clientRect.left(), clientRect.top(), clientRect.width(), kCaptionBandHeight);
  painter.fillRect(band, QColor(0, 128, 192));
  // The text keeps 8 pixels off the left, and a band-high square plus 8 pixels off the right. A
  // 300-pixel band leaves 259 pixels; one under 41 pixels gives a negative width, which the
  // elision clamps to zero.
  const QRect textRect = band.adjusted(8, 0, -(kCaptionBandHeight + 8), 0);
  painter.setPen(Qt::white);
  const QString shown =
      painter.fontMetrics().elidedText(caption, Qt::ElideRight, std::max(0, textRect.width()));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
